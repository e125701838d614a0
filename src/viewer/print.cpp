#include "viewer/print.hpp"

#include <cstring>
#include <string>

#include "base/cp437.hpp"
#include "base/device_name.hpp"
#include "base/document_text.hpp"
#include "base/shown_text.hpp"
#include "viewer/command_table.hpp"
#include "viewer/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

constexpr uint8_t LineEnd[] = {0x0D, 0x0A};
constexpr uint8_t FormFeed[] = {0x0C};

void WriteDocument(Document& document, ByteSink& output) {
  for (int line = 1; line <= document.LineCount; ++line) {
    WriteLineText(output, document.Line(line));
    output.Write(LineEnd);
  }
  // Written even when the document has no lines.
  output.Write(FormFeed);
}

// The name a typed device name opens: its first characters, as many as are used, in UTF-8, each as
// the field showed it (a byte of code page 437 as its glyph). A NUL stays, so that nothing opens.
std::string NameToOpen(std::string_view typed, TextEncoding encoding) {
  std::string name;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < typed.size() && characters < MaxDeviceNameLength; ++characters) {
    if (encoding == TextEncoding::Cp437) {
      const auto byte = static_cast<uint8_t>(typed[at++]);
      name += byte == 0 ? std::string_view("", 1) : GlyphUtf8(byte);
      continue;
    }
    const TextCharacter character = NextCharacter(typed, at);
    name += typed[at] == '\0' ? std::string_view("", 1) : ShownCharacter(typed.substr(at), character);
    at += character.length;
  }
  return name;
}

}  // namespace

void WriteLineText(ByteSink& output, const uint8_t* line) {
  output.Write({line, std::strlen(reinterpret_cast<const char*>(line))});
}

void WriteDocumentText(Document& document, bool utf8, ByteSink& output) {
  for (int line = 1; line <= document.LineCount; ++line) {
    const auto* text = reinterpret_cast<const char*>(document.Line(line));
    const std::string shown = DocumentText({text, std::strlen(text) + 1}, document.Encoding, utf8);  // the NUL as LF
    output.Write({reinterpret_cast<const uint8_t*>(shown.data()), shown.size()});
  }
}

void PrintDocument(Session& session) {
  std::string DeviceName = "PRN";
  const int cols = session.ScreenCols();
  if (PromptBottomLine(session, "DEVICE: ", DeviceName, cols - 6, cols - 8)) {
    const TextEncoding encoding = session.document.Encoding;
    if (auto output = session.ports.printer.OpenTextOutput(NameToOpen(DeviceName, encoding), encoding, session.programFile)) {
      WriteDocument(session.document, *output);
      output->Close();
    }
  }
  DrawStatusLine(session);
}

}  // namespace selfdoc
