// The limits of the document format and of the screen, each named once: the checks and the
// messages that name a limit both use these.
#pragma once

#include <cstddef>

namespace selfdoc::limits {

// The screen: columns 1 to 255, rows 2 to 255 (one document row and the status row at least).
constexpr int MaxScreenCols = 255;
constexpr int MaxScreenRows = 255;
constexpr int MinScreenRows = 2;
// The last line character that can come into view: FirstCol goes no further than
// LastViewableChar + 1 - ScreenCols.
constexpr int LastViewableChar = 254;

// Most bytes of line data a document may have: DataSize is a signed 32-bit number.
constexpr int MaxDataSize = 2147483647;
// Most lines a document may have: as many as fit in its data, less two screens' rows, so that no
// line number plus a screen row, and no line after the last one, leaves an int.
constexpr int MaxLineCount = MaxDataSize - 2 * MaxScreenRows;
// Most lines a document of the old form (DocHeader alone) may have: its first readers' line
// table of LineCount + 1 four-byte entries fits in 64 KiB.
constexpr int MaxOldFormLineCount = 16382;
// Most character bytes in one line: a line ends at its NUL, or after LineScanLimit bytes without one.
constexpr int MaxLineLength = 65534;
constexpr int LineScanLimit = MaxLineLength + 1;
// Most bytes of the extension between DocHeader and the line data that a reader takes.
constexpr std::size_t MaxExtensionSize = 65536;
// Most characters in a length-counted string (the search text, a device name, a row's text).
constexpr int MaxStringLength = 255;

// The greatest column a match may begin at: a longer line is no valid document line.
constexpr int MaxFoundCol = MaxLineLength;

// Most Markdown the packer lays out, in MiB and in bytes. The parser holds the whole text and its
// tree, about 20 times the text for a README and up to about 300 times for text that is all markup.
constexpr int MaxMarkdownMiB = 2;
constexpr std::size_t MaxMarkdownInput = static_cast<std::size_t>(MaxMarkdownMiB) << 20;

}  // namespace selfdoc::limits
