/*
 * Asks for a device, sends it the lines from LineTable, which is read from index 1, and redraws
 * the status line even after a cancelled prompt.
 */
#include "search_print/print.hpp"

#include <string>

#include "app/state.hpp"
#include "platform/line_text.hpp"
#include "platform/screen.hpp"
#include "platform/text_output.hpp"
#include "search_print/prompt.hpp"
#include "viewer/render.hpp"

namespace selfdoc {
namespace {

constexpr uint8_t LineEnd[] = {0x0D, 0x0A};
constexpr uint8_t FormFeed[] = {0x0C};

void WriteDocument(TextOutput& output) {
  for (uint32_t line = 1; line <= State.LineCount; ++line) {
    WriteLineText(output, State.LineTable[line]);
    output.Write(LineEnd);
  }
  output.Write(FormFeed);
}

}  // namespace

void PrintDocument() {
  std::string DeviceName = "PRN";
  // At 80 columns the 8-character prompt leaves a 72-column field, though the name may have 74
  // characters.
  if (PromptBottomLine("DEVICE: ", DeviceName, ScreenCols() - 6, ScreenCols() - 8)) {
    if (auto output = OpenTextOutput(DeviceName)) {
      WriteDocument(*output);
      output->Close();
    }
  }
  DrawStatusLine();
}

}  // namespace selfdoc
