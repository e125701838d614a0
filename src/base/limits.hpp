// The limits of the document format and of the screen, each named once: the checks and the
// messages that name a limit both use these.
#pragma once

namespace selfdoc::limits {

// Most lines a loadable document may have, a limit of the format: a reader's line table of
// LineCount + 1 four-byte entries fits in 64 KiB. Documents with more lines are refused.
constexpr int MaxLineCount = 16382;
// Most character bytes in one line: the index looks for a line's NUL within LineScanLimit bytes.
constexpr int MaxLineLength = 65534;
constexpr int LineScanLimit = MaxLineLength + 1;
// Most characters in a length-counted string (the search text, a device name, a row's text).
constexpr int MaxStringLength = 255;

// The screen: columns 1 to 255, rows 2 to 255 (one document row and the status row at least).
constexpr int MaxScreenCols = 255;
constexpr int MaxScreenRows = 255;
constexpr int MinScreenRows = 2;
// The last line character that can come into view: FirstCol goes no further than
// LastViewableChar + 1 - ScreenCols.
constexpr int LastViewableChar = 254;

// The greatest column a match may begin at: a longer line is no valid document line.
constexpr int MaxFoundCol = 65534;

}  // namespace selfdoc::limits
