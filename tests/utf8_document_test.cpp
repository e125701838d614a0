// A UTF-8 document in the viewer: cells that hold characters of any script, wide ones in two;
// nothing of a crafted document shown as a control; the search over every script; the FIND
// prompt by character and column; the print of its text.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/document_text.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "viewer/print.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

const KeyWord F = Char('f'), P = Char('p');
constexpr uint8_t Body = 0x1E;

// Keys that type `text` (UTF-8): ASCII as its key, every other character as text.
std::vector<ScriptedInput> TypedText(std::string_view text) {
  std::vector<ScriptedInput> keys;
  for (std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()); !bytes.empty();) {
    const Utf8Char decoded = DecodeUtf8(bytes);
    if (decoded.codePoint < 0x80) {
      keys.emplace_back(Char(static_cast<char>(decoded.codePoint)));
    } else {
      keys.emplace_back(KeyEvent::Typed(decoded.codePoint));
    }
    bytes = bytes.subspan(decoded.length);
  }
  return keys;
}

std::vector<ScriptedInput> Then(std::vector<ScriptedInput> first, const std::vector<ScriptedInput>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<ScriptedInput> Find(std::string_view text) { return Then(Then({F}, TypedText(text)), {keys::Enter}); }

// The characters of a row's first `cols` cells, the second cell of a wide one as "|".
std::string Cells(const ScreenModel& screen, int row, int cols) {
  std::string text;
  for (int col = 1; col <= cols; ++col) {
    const Cell& cell = screen.At(row, col);
    text += (cell.flags & Cell::WideContinued) != 0 ? "|" : std::string(cell.Text());
  }
  return text;
}

TEST(Utf8Document, EachCellHoldsACharacterAndAWideOneTakesTwo) {
  const ViewerRun run = RunScript(Utf8Document({"Печатает", "中文字", "e\u0301x", "👍🏽 ok", "🇫🇷|👨‍👩‍👧|"}), {keys::Esc});
  const ScreenModel& screen = run.ScreenBeforeKey(0);
  EXPECT_EQ(Cells(screen, 1, 9), "Печатает ");
  EXPECT_EQ(Cells(screen, 2, 7), "中|文|字| ");
  EXPECT_EQ(screen.At(2, 1).flags, Cell::Wide);
  EXPECT_EQ(Cells(screen, 3, 3), "e\u0301x ");  // the mark joins its letter's cell
  EXPECT_EQ(Cells(screen, 4, 5), "👍🏽| ok");
  EXPECT_EQ(Cells(screen, 5, 6), "🇫🇷||👨‍👩‍👧||");
  EXPECT_NE(screen.At(4, 1).flags & Cell::Uncertain, 0);  // an emoji: what follows is placed explicitly
  EXPECT_EQ(screen.At(1, 1).attr, Body);
}

// ESC, CSI (7-bit and 8-bit), OSC, DEL and bytes that are not UTF-8: C0 shows as its code page 437
// glyph, the rest as U+FFFD, one for each maximal invalid subpart.
TEST(Utf8Document, NoControlOfACraftedDocumentReachesTheScreen) {
  const ViewerRun run = RunScript(
      Utf8Document({"a\x1B[31mb", "\xC2\x9B" "2J", "\x1B]0;title\x07", "\x7F\xFF\xFE", "\xE2\x82" "z", "\xF0\x9F\x98"}),
      {keys::Esc});
  const ScreenModel& screen = run.ScreenBeforeKey(0);
  const char* expected[] = {"a←[31mb", "\uFFFD2J", "←]0;title•", "\uFFFD\uFFFD\uFFFD", "\uFFFDz", "\uFFFD"};
  for (int row = 1; row <= 6; ++row) {
    const std::string shown = expected[row - 1];
    EXPECT_EQ(Cells(screen, row, TextColumns(shown)), shown) << "row " << row;
  }
}

TEST(Utf8Document, SearchIgnoresCaseAndTheDiacriticsOfLatinGreekAndCyrillic) {
  const struct {
    const char* searched;
    const char* line;
    int foundCol;  // NoMatch: none
  } cases[] = {
      {"ПРИВЕТ", "Привет, привет", 1},
      {"привет", "мир ПРИВЕТ", 5},
      {"ΣΟΦΊΑ", "η σοφία", 3},
      {"σοφος", "ο ΣΟΦΟΣ", 3},      // final sigma matches sigma
      {"ΣΟΦΟΣ", "ο σοφος", 3},
      {"cafe", "中文 CAFÉ", 6},     // columns, the wide characters two each
      {"e", "café", 4},
      {"tieng viet", "tiếng Việt", 1},
      {"が", "か", NoMatch},        // kana keep their voicing mark
      {"か", "が", NoMatch},
      {"5€", "cost: 5€", 7},
      {"✓", "done ✓", 6},
  };
  for (const auto& c : cases) {
    const ViewerRun run = RunScript(Utf8Document({"first", c.line}), Then(Find(c.searched), {keys::Esc}));
    EXPECT_EQ(run.LastState().FoundCol, c.foundCol) << c.searched << " in " << c.line;
    if (c.foundCol != NoMatch) {
      EXPECT_EQ(run.LastState().FoundLine, 2) << c.searched;
    }
  }
}

// The highlight covers the columns of the match, and a match left of FirstCol is not highlighted.
TEST(Utf8Document, TheHighlightCoversTheMatchsColumns) {
  const ViewerRun run = RunScript(Utf8Document({"x中文y中文"}),
                                  Then(Find("中文"), {keys::Right, keys::Right, keys::Right, keys::Esc}), {.cols = 12});
  const uint8_t match = run.session->view.MatchAttr;
  EXPECT_EQ(Marks(run.ScreenBeforeKey(run.states.size() - 4), 1, match), ".mmmm.......");
  EXPECT_EQ(run.LastState().FirstCol, 4);
  EXPECT_EQ(Marks(run.LastScreen(), 1, match), "............");
}

// A wide character cut by the left or the right edge shows as a blank in the row's attribute.
TEST(Utf8Document, SidewaysMovesThroughCjkCutWideCharactersAtTheEdges) {
  const ViewerRun run = RunScript(Utf8Document({"一二三四五六七八九十"}), {keys::Right, keys::Right, keys::Esc}, {.cols = 9});
  EXPECT_EQ(Cells(run.ScreenBeforeKey(0), 1, 9), "一|二|三|四| ");
  EXPECT_EQ(Cells(run.ScreenBeforeKey(1), 1, 9), " 二|三|四|五|");
  EXPECT_EQ(Cells(run.ScreenBeforeKey(2), 1, 9), "二|三|四|五| ");
  EXPECT_EQ(run.ScreenBeforeKey(0).At(1, 9).attr, Body);
  EXPECT_EQ(run.ScreenBeforeKey(1).At(1, 1).attr, Body);
}

// The field counts columns, a wide character two, and edits a character at a time; the next F
// offers the text as it was typed.
TEST(Utf8Document, TheFindPromptTakesAnyCharacterByColumnAndCharacter) {
  // 20 columns: a field of 14, which seven wide characters fill; the eighth does not fit.
  const ViewerRun run = RunScript(Utf8Document({"一二三四五六七", "Ёлка"}),
                                  Then(Then({F}, TypedText("一二三四五六七八")), {keys::Enter, keys::Esc}), {.cols = 20});
  EXPECT_EQ(run.LastState().SearchText, "一二三四五六七");
  EXPECT_EQ(run.LastState().FoundLine, 1);

  const ViewerRun edited = RunScript(Utf8Document({"Ёлка", "ёлки"}),
                                     Then(Then({F}, TypedText("ЁЛКА")),
                                          {keys::Left, keys::Backspace, Char('I'), keys::Enter, F, keys::Esc, keys::Esc}));
  EXPECT_EQ(edited.states[9].SearchText, "ЁЛIА");
  EXPECT_EQ(edited.ScreenBeforeKey(edited.states.size() - 2).RowUtf8(25).substr(0, 13), "FIND: ЁЛIА");
}

// A UTF-8 document prints as stored; the name typed at DEVICE opens as the field showed it, in
// UTF-8, up to its first 79 characters, for either encoding of document.
TEST(Utf8Document, PrintWritesTheTextAsStoredToTheNameAsTyped) {
  const std::string folder = TestScratchDir().File("utf8-print") + "/";
  std::filesystem::create_directories(folder);
  const std::string longName = std::string(79 - TextColumns(folder) - 1, 'x') + "中TAIL";
  const struct {
    DocumentFile document;
    std::string typed;
    std::string created;
    std::string printed;
  } cases[] = {
      {Utf8Document({"Печатает", "中\x1B"}), "中文.txt", "中文.txt", "Печатает\r\n中\x1B\r\n\x0C"},
      {Utf8Document({"a"}), longName, longName.substr(0, longName.size() - 4), "a\r\n\x0C"},
      {DocumentFile{.lines = {"a"}}, std::string(100, 'y'), std::string(79 - folder.size(), 'y'), "a\r\n\x0C"},
      {DocumentFile{.lines = {"\x82t\x82"}}, "été§.txt", "été§.txt", "\x82t\x82\r\n\x0C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created);
    const ViewerRun run =
        RunScript(c.document, Then(Then({P}, TypedText(folder + c.typed)), {keys::Enter, keys::Esc}), {.cols = 200});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadWholeFile(folder + c.created), c.printed);
  }
}

// Bytes kept in memory, for what a procedure writes.
class KeptBytes final : public ByteSink {
 public:
  void Write(std::span<const uint8_t> bytes) override { kept.append(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
  void Close() override {}
  std::string kept;
};

// Without a screen a UTF-8 document's text is written as stored, each line's NUL as LF, whatever
// the locale.
TEST(Utf8Document, WithoutAScreenItsTextIsWrittenAsStored) {
  const std::string data = std::string("Печатает\x1B\xFF") + '\0' + "中文" + '\0';
  for (const bool utf8 : {true, false}) {
    Document document = DocumentOf({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, 2);
    document.Encoding = TextEncoding::Utf8;
    KeptBytes kept;
    WriteDocumentText(document, utf8, kept);
    EXPECT_EQ(kept.kept, "Печатает\x1B\xFF\n中文\n");
  }
}

}  // namespace
}  // namespace selfdoc::testing
