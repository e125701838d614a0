// Document programs made for the end-to-end tests, and a scratch folder to keep them in.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/doc_format.hpp"
#include "scratch_dir.hpp"
#include "viewer/render.hpp"

namespace selfdoc::testing {

// A viewer stub the tests make documents of, and how its documents are started: directly, or
// under the emulator of its machine (called by name, whether or not binfmt_misc knows it).
struct ViewerStub {
  std::string target;    // "native", or the target of a cross-built stub ("linux-aarch64")
  std::string file;      // the stub's file
  std::string launcher;  // the emulator's command, or "" to run the document directly
  std::string missing;   // why documents of this stub cannot run here, or ""

  // The shell command that starts `program` (a document of this stub), and the same for a shell
  // word that expands to the program's name ("$0").
  std::string Command(const std::string& program) const;
  std::string CommandOfWord(const std::string& word) const;
};

// Names the stub in test output.
void PrintTo(const ViewerStub& stub, std::ostream* out);

// The key help of the status line as a terminal with UTF-8 shows it: StatusText's glyphs, from the
// arrows to "ESC to exit".
inline const std::string ShownKeyHelp = GlyphText(StatusText, true);

// The native stub, then each cross-built one.
std::vector<ViewerStub> ViewerStubs();
// The stub run by the emulator of its machine (the native one under qemu-user for this machine's),
// which maps the program from its file without keeping the file from being written, as a
// system that runs the program itself does.
ViewerStub UnderEmulator(const ViewerStub& stub);
// The stub's target as a test name.
std::string TargetName(const ViewerStub& stub);

// A document's lines as code page 437 bytes, without their NULs.
using DocLines = std::vector<std::string>;

// The licence text kept in tests/data (gpl-3.0.txt: 674 lines), repeated to `lineCount` lines: a
// real text of any length.
DocLines RepeatedLicence(int lineCount);
// Lines as a text file holds them: each ended by LF.
std::string TextOfLines(const DocLines& lines);

// DocHeader and the line data for `lines`, as the packer writes them behind an image (the lines of
// a UTF-8 document in UTF-8, the others in code page 437).
std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr,
                           TextEncoding encoding = TextEncoding::Cp437);

// Writes an executable document program at `path`: the stub's bytes (the native viewer's by
// default), then DocHeader and the lines, each ended by its NUL. Any byte may stand in a line,
// control bytes included.
void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines,
                          uint8_t bodyAttr = 0x1E, uint8_t barAttr = 0x70);
void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines, const ViewerStub& stub,
                          TextEncoding encoding = TextEncoding::Cp437);

}  // namespace selfdoc::testing
