#include "viewer/print.hpp"

#include <cstring>
#include <string>

#include "base/document_text.hpp"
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
  output.Write(FormFeed);
}

}  // namespace

void WriteLineText(ByteSink& output, const uint8_t* line) {
  output.Write({line, std::strlen(reinterpret_cast<const char*>(line))});
}

void WriteDocumentText(Document& document, bool utf8, ByteSink& output) {
  for (int line = 1; line <= document.LineCount; ++line) {
    const auto* text = reinterpret_cast<const char*>(document.Line(line));
    const std::string shown = DocumentText({text, std::strlen(text) + 1}, utf8);  // the NUL as LF
    output.Write({reinterpret_cast<const uint8_t*>(shown.data()), shown.size()});
  }
}

void PrintDocument(Session& session) {
  std::string DeviceName = "PRN";
  const int cols = session.ScreenCols();
  if (PromptBottomLine(session, "DEVICE: ", DeviceName, cols - 6, cols - 8)) {
    if (auto output = session.ports.printer.OpenTextOutput(DeviceName, session.programFile)) {
      WriteDocument(session.document, *output);
      output->Close();
    }
  }
  DrawStatusLine(session);
}

}  // namespace selfdoc
