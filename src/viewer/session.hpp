// One run of the viewer: the screen it draws, the document, the view over it, the search, and the
// platform's ports. Every command works on the Session it is given.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "document/document.hpp"
#include "screen/screen.hpp"
#include "viewer/line_editor.hpp"
#include "viewer/ports.hpp"

namespace selfdoc {

struct View {
  int TopLine = 0;      // document line on row 1: from the first page on at least 1
  int LastTopLine = 0;  // greatest TopLine the downward moves reach: once loaded at least 1
  int FirstCol = 0;     // 1-based first line character shown
  uint8_t BodyAttr = 0;  // the document's attributes as this screen shows them
  uint8_t BarAttr = 0;
  uint8_t MatchAttr = 0;
};

// FoundCol when the last search found nothing; 0 is the start value, also without highlight.
constexpr int NoMatch = -1;

struct Search {
  // Code page 437: stored folded. UTF-8: as it was typed, which the prompt offers again; what is
  // searched is `folded`.
  std::string SearchText;
  std::u32string folded;   // UTF-8: the search text as the search compares it
  int FoundLine = 0;       // the search cursor: the last line examined, or the line of the match
  int FoundCol = 0;        // 1-based column of the match, NoMatch, or 0
  int FoundWidth = 0;      // the columns the match takes
};

struct Session {
  // `startScreen`: blank, of the size and kind of the platform's screen at start-up.
  Session(const Ports& platform, ScreenModel startScreen) : ports(platform), screen(std::move(startScreen)) {}

  Ports ports;
  ScreenModel screen;  // what the viewer draws; the display presents it, and a resize resizes it
  Document document;
  std::optional<FileIdentity> programFile;  // the file the document was loaded from
  View view;
  Search search;
  LineEditorState LineEditor;

  // The console's route: the screen service's own (true) or the system's ordinary output ("/B").
  bool DirectConsole = true;
  // Ctrl-Break: recorded while viewing, acted on at the next console write; at the prompt a break
  // only cancels, and wipes out one recorded before.
  bool breakRecorded = false;

  int ScreenRows() const { return screen.rows; }
  int ScreenCols() const { return screen.cols; }
};

}  // namespace selfdoc
