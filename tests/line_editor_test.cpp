// The bottom-line prompt: the editing keys, the field on the screen, and Ctrl-P.
#include <gtest/gtest.h>

#include "viewer/line_editor.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::testing {
namespace {

// Backspace's own scan code paired with character 0x7F. The row that uses it expects a delete to
// the left, the same as Ctrl-H: the two keys together cut "old" to "o".
const KeyWord CtrlBackspace = MakeKey(ScanCode(keys::Backspace), 0x7F);

// One row of the table: an edit opened on `start` with room for `maxLength` characters, and the
// keys fed to it in order. Enter, Esc and Break have no place in `keys`, because each key must
// leave the edit in the state Editing.
struct EditCase {
  const char* name;
  std::string start;
  int maxLength;
  std::vector<KeyWord> keys;
  std::string text;  // the text when the last key has been handled
  // Counted from 0, so it equals the text's length when the cursor stands after the last
  // character, as in "oldx" with 4.
  int cursor;
};

// The opening text is replaced only if the first key enters a character; after End, Left or
// Backspace the text stays and typing goes into it. A restore by Ctrl-R does not bring that state
// back: x gives "x", Ctrl-R gives "old" with the cursor at 3, and z then gives "oldz".
TEST(FieldEdit, EditingKeys) {
  using namespace keys;
  // 13 characters, with words starting at 0, 4 and 8. The edit opens with the cursor at 13, so two
  // moves left end at 11 and one Ctrl-Left at 8.
  const std::string words = "one two three";
  // Ctrl-Q is a prefix: the key after it, plain or with Ctrl, is read as a command and not
  // inserted. For Ctrl-T, Home and Ctrl-Right put the cursor at 4, and "two " goes with its blank,
  // leaving "one three". The literal "\x01" "b" is in two pieces because b is a hex digit and
  // would otherwise join the escape.
  const EditCase cases[] = {
      {"a character first replaces the text", "old", 20, {Char('x')}, "x", 1},
      {"End first keeps it", "old", 20, {End, Char('x')}, "oldx", 4},
      {"Left first keeps it", "old", 20, {Left, Char('x')}, "olxd", 3},
      {"Backspace first keeps it", "old", 20, {Backspace}, "ol", 2},
      {"Ctrl-H and Ctrl-Backspace delete left", "old", 20, {Ctrl('h'), CtrlBackspace}, "o", 1},
      {"Left and Ctrl-S", words, 20, {Left, Ctrl('s')}, words, 11},
      {"Right stops after the last character", "ab", 20, {Home, Right, Ctrl('d'), Right, Right}, "ab", 2},
      {"Home and Ctrl-Q S", words, 20, {Left, Home, End, Ctrl('q'), Char('s')}, words, 0},
      {"End and Ctrl-Q Ctrl-D", words, 20, {Home, Ctrl('q'), Ctrl('d')}, words, 13},
      {"Ctrl-Left to the start of the word before", words, 20, {CtrlLeft}, words, 8},
      {"Ctrl-A twice", words, 20, {Ctrl('a'), Ctrl('a')}, words, 4},
      {"Ctrl-Right to the next word", words, 20, {Home, CtrlRight}, words, 4},
      {"Ctrl-F to the end", words, 20, {Home, Ctrl('f'), Ctrl('f'), Ctrl('f')}, words, 13},
      {"Del and Ctrl-G", words, 20, {Home, Del, Ctrl('g')}, "e two three", 0},
      {"Ctrl-T deletes to the next word", words, 20, {Home, CtrlRight, Ctrl('t')}, "one three", 4},
      {"Ctrl-End deletes to the end", words, 20, {Home, CtrlRight, CtrlEnd}, "one ", 4},
      {"Ctrl-Q Y deletes to the end", words, 20, {CtrlLeft, Ctrl('q'), Char('y')}, "one two ", 8},
      {"Ctrl-Home deletes before the cursor", words, 20, {CtrlLeft, CtrlHome}, "three", 0},
      {"Ctrl-Y clears the text", words, 20, {Ctrl('y')}, "", 0},
      {"Ctrl-R puts the opening text back, editing goes on", "old", 20, {Char('x'), Ctrl('r'), Char('z')}, "oldz", 4},
      {"Ctrl-Q L likewise", "old", 20, {Char('x'), Ctrl('q'), Ctrl('l')}, "old", 3},
      {"at the maximum length insert ignores", "abc", 3, {Home, Char('x')}, "abc", 0},
      {"overwrite replaces under the cursor", "abc", 3, {Home, Ins, Char('x')}, "xbc", 1},
      {"overwrite after the last character ignores at the maximum", "abc", 3, {Ins, End, Char('d')}, "abc", 3},
      {"Ctrl-V switches to overwrite", "abc", 5, {Home, Ctrl('v'), Char('x'), Char('y')}, "xyc", 2},
      {"F1 and unbound keys do nothing", "abc", 5, {F1, End, keys::Tab, unbound::F2, Char('d')}, "abcd", 4},
      {"Ctrl-P takes a control character", "", 5, {Ctrl('p'), Ctrl('a'), Char('b')}, "\x01" "b", 2},
      {"Ctrl-P first still replaces the text", "old", 5, {Ctrl('p'), Ctrl('a')}, "\x01", 1},
      {"typed code page 437 letters", "", 5, {Char('\x82'), Char('\x81')}, "\x82\x81", 2},
      {"DEL (127) is no character", "", 5, {Char('\x7F')}, "", 0},
  };
  for (const EditCase& c : cases) {
    // With true as the last argument Ctrl-P can enter a control character; `noControl` in the next
    // test passes false.
    FieldEdit edit(c.start, c.maxLength, true);
    // A key that ends the edit stops the whole test here, so the rows after it are not run.
    for (KeyWord key : c.keys) ASSERT_EQ(edit.HandleKey(key), FieldEdit::Outcome::Editing) << c.name;
    EXPECT_EQ(edit.Text(), c.text) << c.name;
    EXPECT_EQ(edit.Cursor(), c.cursor) << c.name;
  }
}

// The blanks go at both ends when the accepted text is asked for. A text of blanks alone is still
// accepted, as an empty one, and so differs from a cancelled edit.
TEST(FieldEdit, EnterTrimsBlanksAndEscOrBreakCancel) {
  FieldEdit padded("", 20, true);
  for (KeyWord key : Typed("  abc  ")) padded.HandleKey(key);
  EXPECT_EQ(padded.HandleKey(keys::Enter), FieldEdit::Outcome::Accepted);
  EXPECT_EQ(padded.AcceptedText(), "abc");
  FieldEdit blanks("   ", 20, true);
  EXPECT_EQ(blanks.HandleKey(keys::Enter), FieldEdit::Outcome::Accepted);
  EXPECT_EQ(blanks.AcceptedText(), "");
  EXPECT_EQ(FieldEdit("x", 5, true).HandleKey(keys::Esc), FieldEdit::Outcome::Cancelled);
  EXPECT_EQ(FieldEdit("x", 5, true).HandleKey(keys::Break), FieldEdit::Outcome::Cancelled);
  FieldEdit noControl("", 5, false);
  noControl.HandleKey(Ctrl('p'));
  noControl.HandleKey(Ctrl('a'));
  EXPECT_EQ(noControl.Text(), "");  // Ctrl-P is ignored, and Ctrl-A is a move
}

// At the page, f opens the prompt labelled FIND: and p the one labelled DEVICE:.
const KeyWord P = Char('p'), F = Char('f');

TEST(Prompt, FieldOnTheLastRowCursorAndColours) {
  // Keys count from 0 and each screen is the one standing before its key is read, so screen 1
  // shows the prompt that F opened. The first Esc closes the prompt, the second leaves the viewer.
  const ViewerRun run = RunDocument(DocumentFile{.lines = {"a"}}, {F, Char('a'), keys::Ins, keys::Esc, keys::Esc});
  const ScreenModel& opened = run.ScreenBeforeKey(1);
  EXPECT_EQ(RowText(opened, 25), "FIND:");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(opened.At(25, col).attr, 0x70);
  EXPECT_TRUE(opened.cursor.visible);
  EXPECT_EQ(opened.cursor.row, 25);
  // The label fills columns 1 to 5 and a blank column 6, so the field starts at 7.
  EXPECT_EQ(opened.cursor.col, 7);
  EXPECT_EQ(opened.cursor.shape, CursorShape::Block);  // insert mode
  EXPECT_EQ(run.ScreenBeforeKey(2).cursor.col, 8);
  EXPECT_EQ(run.ScreenBeforeKey(3).cursor.shape, CursorShape::Underline);
  EXPECT_FALSE(run.ScreenBeforeKey(4).cursor.visible);  // hidden again after the prompt
}

// The label DEVICE: is 7 columns wide and the field starts at column 9. At 9 columns only the
// cursor's cell is left of the field, and at 7 the label alone fills the row, so there only the
// cursor's bounds are checked.
TEST(Prompt, LongTextScrollsInsideTheFieldAndNeverPastTheRow) {
  for (int cols : {80, 40, 9, 7}) {
    const std::string name(cols, 'n');
    const ViewerRun run = RunDocument(DocumentFile{.lines = {"a"}}, Then(Then({P}, Typed(name)), {keys::Esc, keys::Esc}),
                                      {.cols = cols});
    // Screen 0 is from before the prompt opened and the last one from after Esc closed it, so both
    // are left out.
    for (std::size_t i = 1; i < run.backend->screens.size() - 1; ++i) {
      const ScreenModel& screen = run.ScreenBeforeKey(i);
      EXPECT_LE(screen.cursor.col, cols) << cols << " columns, key " << i;
      EXPECT_EQ(screen.cursor.row, 25);
    }
    // The name stops at its maximum of ScreenCols - 6 characters; the field shows its end, with
    // the cursor after it in the last column.
    const ScreenModel& full = run.ScreenBeforeKey(run.backend->screens.size() - 2);
    if (cols >= 9) {
      // At 80 columns the name stops at 74 characters. The field has 72 cells, columns 9 to 80,
      // and shows the last 71 characters with the cursor in column 80.
      EXPECT_EQ(RowText(full, 25), std::string("DEVICE:") + (cols > 9 ? " " + std::string(cols - 9, 'n') : ""))
          << cols;
      EXPECT_EQ(full.cursor.col, cols);
    }
  }
}

TEST(Prompt, ControlCharacterShowsAsItsLetterInTheControlColour) {
  const ViewerRun run = RunDocument(DocumentFile{.lines = {"a"}}, {F, Ctrl('p'), Ctrl('a'), keys::Esc, keys::Esc});
  const ScreenModel& screen = run.ScreenBeforeKey(3);
  EXPECT_EQ(screen.At(25, 7).Text(), "A");
  EXPECT_EQ(screen.At(25, 7).attr, 0x07);
  // With a bar colour of 0x07 Ctrl-P is ignored, and Ctrl-A moves instead.
  const ViewerRun plain = RunDocument(DocumentFile{.barAttr = 0x07, .lines = {"a"}},
                                      {F, Ctrl('p'), Ctrl('a'), keys::Esc, keys::Esc});
  EXPECT_EQ(plain.ScreenBeforeKey(3).At(25, 7).Text(), " ");
}

}  // namespace
}  // namespace selfdoc::testing
