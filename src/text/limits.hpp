// The limits of the document format and of the screen, each named once: the checks and the
// messages that name a limit both use these.
#pragma once

namespace selfdoc::limits {

// Most lines a loadable document may have: the line table's byte size, (LineCount + 1) x 4, is a
// 16-bit quantity.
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
// FirstCol stays below MaxScreenCols - ScreenCols + 1, so that no line character beyond this one
// comes into view.
constexpr int LastViewableChar = 254;

// The greatest match column that FoundCol can hold.
constexpr int MaxFoundCol = 65534;

}  // namespace selfdoc::limits
