// The program-wide state: every variable lives for the whole run and holds zero when start-up
// begins. The shell sets the start values; each subsystem writes only its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/keyboard.hpp"
#include "platform/large_block.hpp"
#include "platform/line_editor.hpp"

namespace selfdoc {

struct ProgramState {
  // The document (written once, while loading).
  uint8_t BodyAttr = 0;
  uint8_t BarAttr = 0;
  uint16_t LineCount = 0;
  int32_t DataSize = 0;
  LargeBlock DocData;                           // DataSize bytes, and a NUL behind them
  std::unique_ptr<const uint8_t*[]> LineTable;  // entries 1 to LineCount + 1; entry 0 unused
  int32_t LastTopLine = 0;

  // The view.
  int32_t TopLine = 0;
  int16_t FirstCol = 0;
  uint8_t MatchAttr = 0;

  // The search: SearchText is stored folded; FoundCol 0xFFFF is no match, 0 no search yet.
  std::string SearchText;
  int32_t FoundLine = 0;
  uint16_t FoundCol = 0;

  KeyWord LastKey = 0;
  LineEditorState LineEditor;
};

extern ProgramState State;

// Puts every variable back to zero, as at process start (a headless run starts this way).
void ResetProgramState();

constexpr uint16_t NoMatch = 0xFFFF;

}  // namespace selfdoc
