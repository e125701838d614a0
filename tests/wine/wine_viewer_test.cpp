// The Windows viewer under wine in tmux, beside the Linux viewer in the same terminal: one table of
// key scripts runs on both, for the same document packed for linux-x86_64 and for windows-x86_64,
// and after every step the two screens must be the same, cell for cell (glyph and PC attribute),
// cursor included. Then what only the Windows viewer has: its load failures, and its run without a
// console.
//
// Wine's console for a terminal (wine 8) paints the cells of its active screen buffer with
// 16-colour SGR, so the terminal's screen is the console's picture. It does not decode Home and End
// as tmux sends them (CSI 1~, CSI 4~): the scripts send CSI H and CSI F, which both viewers decode.
// It drops the bell and sends no window size events; both are left to the unit tables.
//
// One wine prefix serves the whole run: made once at the start (wineboot takes seconds), with a
// wine server kept running so that each start is quick, and removed at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_file.hpp"
#include "scratch_dir.hpp"
#include "shown_cells.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {
namespace {

// The prefix, the documents and the folders the viewers run in.
ScratchDir& RunFolder() {
  static ScratchDir folder;
  return folder;
}

std::vector<std::string> WineSettings() {
  return {"WINEPREFIX=" + RunFolder().File("prefix"), "WINEDEBUG=-all",
          // No Mono or Gecko installer, and no menu entries written into the home folder.
          "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d",
          // The wine server's socket folder, which would stay in /tmp.
          "TMPDIR=" + RunFolder().File("tmp")};
}

std::string WineCommand(const std::string& command) {
  std::string line = "env";
  for (const std::string& setting : WineSettings()) line += " " + ShellQuote(setting);
  return line + " " + command;
}

class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    std::filesystem::create_directory(RunFolder().File("tmp"));
    const std::string made = RunCommand(WineCommand("wineboot -i >/dev/null 2>&1; echo $?"));
    ASSERT_EQ(made, "0\n") << "wineboot could not make a prefix";
    // A server that stays until it is told to go: wine programs then start in a fraction of a second.
    RunCommand(WineCommand("wineserver -p"));
  }
  void TearDown() override { RunCommand(WineCommand("wineserver -k; ") + WineCommand("wineserver -w")); }
};
const auto* const prefix = ::testing::AddGlobalTestEnvironment(new WinePrefix);

std::string NewName(const std::string& stem) {
  static int counter = 0;
  return stem + "-" + std::to_string(++counter);
}

enum class Target { Linux, Windows };
constexpr Target Targets[] = {Target::Linux, Target::Windows};
std::string TargetName(Target target) { return target == Target::Linux ? "linux-x86_64" : "windows-x86_64"; }

// One text packed by the packer for each target.
struct Documents {
  std::string forLinux, forWindows;
  const std::string& For(Target target) const { return target == Target::Linux ? forLinux : forWindows; }
};

Documents Pack(const std::string& text, const std::string& options = "") {
  const std::string input = RunFolder().File(NewName("text"));
  std::ofstream(input, std::ios::binary) << text;
  Documents documents;
  for (const Target target : Targets) {
    std::string& output = target == Target::Linux ? documents.forLinux : documents.forWindows;
    output = RunFolder().File(NewName("doc") + (target == Target::Windows ? ".exe" : ""));
    const std::string pack = ShellQuote(SELFDOC_PACK_BIN) + " pack --target " + TargetName(target) + " " + options +
                             " " + ShellQuote(input) + " -o " + ShellQuote(output) + " 2>&1; echo $?";
    EXPECT_EQ(RunCommand(pack), "0\n");
  }
  return documents;
}

// What a terminal shows: its cells and its cursor.
struct Screen {
  std::vector<ShownRow> rows;
  bool cursorShown = false;
  int cursorRow = 0, cursorCol = 0;

  bool Holds(const std::string& text) const {
    for (const ShownRow& row : rows) {
      std::string line;
      for (const ShownCell& cell : row) line += cell.glyph;
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Where the cursor stands counts only where it shows.
  bool operator==(const Screen& other) const {
    return rows == other.rows && cursorShown == other.cursorShown &&
           (!cursorShown || (cursorRow == other.cursorRow && cursorCol == other.cursorCol));
  }
};

void PrintTo(const Screen& screen, std::ostream* out) {
  *out << "\n";
  for (const ShownRow& row : screen.rows) *out << DescribeRow(row) << "\n";
  *out << "cursor " << (screen.cursorShown ? "shown" : "hidden") << " at " << screen.cursorRow << ","
       << screen.cursorCol;
}

constexpr int Cols = 80, Rows = 25;
constexpr int TimeoutMs = 15000;

// A viewer of either target in a tmux window of 80 x 25, started in a folder of its own; with
// `appendTo`, its standard output appended to that file.
class ViewerRun {
 public:
  ViewerRun(Target target, const std::string& program, const std::string& folder,
            const std::vector<std::string>& environment, const std::string& appendTo = "")
      : program_(program),
        tmux_("cd " + ShellQuote(folder) + " && " + (target == Target::Windows ? "wine " : "") + ShellQuote(program) +
                  (appendTo.empty() ? "" : " >> " + ShellQuote(appendTo)),
              Cols, Rows, Environment(target, environment)) {}

  void SendKeys(const std::vector<std::string>& keys) { tmux_.SendKeys(keys); }
  int WaitForExit() { return tmux_.WaitForExit(TimeoutMs); }

  // SIGINT to the program: on Linux the break, and under wine the CTRL_C_EVENT that another process
  // sends with GenerateConsoleCtrlEvent. (The terminal's Ctrl-C would reach the shells around it.)
  void Interrupt() {
    const std::string pid = RunCommand("pgrep -f " + ShellQuote("^" + program_ + "$"));
    ASSERT_FALSE(pid.empty());
    RunCommand("kill -INT " + pid);
  }

  // The screen once it holds `text`, lacks `absent` (unless empty) and has stopped changing; the
  // last screen seen when that does not come in time.
  Screen WaitForScreen(const std::string& text, const std::string& absent = "") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    Screen previous = Capture();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Screen screen = Capture();
      const bool wanted = screen.Holds(text) && (absent.empty() || !screen.Holds(absent));
      if ((wanted && screen == previous) || std::chrono::steady_clock::now() > deadline) return screen;
      previous = std::move(screen);
    }
  }

 private:
  static std::vector<std::string> Environment(Target target, std::vector<std::string> environment) {
    if (target == Target::Windows) {
      for (const std::string& setting : WineSettings()) environment.push_back(setting);
    }
    return environment;
  }

  Screen Capture() {
    Screen screen{.rows = CellsOfCapture(tmux_.Capture(true))};
    std::istringstream cursor(tmux_.Tmux("display -p '#{cursor_flag} #{cursor_y} #{cursor_x}'"));
    cursor >> screen.cursorShown >> screen.cursorRow >> screen.cursorCol;
    return screen;
  }

  std::string program_;
  TmuxSession tmux_;
};

// A pipe whose reader never reads, in a folder: a print to it blocks once it is full.
class StalledDevice {
 public:
  explicit StalledDevice(const std::string& path) {
    RunCommand("mkfifo " + ShellQuote(path));
    // Opened for reading and writing, so that the open does not wait; the reader only sleeps.
    holder_ = RunCommand("(exec 3<>" + ShellQuote(path) + "; exec sleep 600) >/dev/null 2>&1 & echo $!");
  }
  ~StalledDevice() { RunCommand("kill " + holder_); }
  StalledDevice(const StalledDevice&) = delete;
  StalledDevice& operator=(const StalledDevice&) = delete;

 private:
  std::string holder_;
};

constexpr const char* StalledDeviceName = "stalled";

// A step of a script: keys typed (tmux send-keys) or the break sent, then the screen that shows
// once they are handled: it holds `shows` and lacks `hides`.
struct Step {
  std::vector<std::string> keys;
  std::string shows;
  std::string hides;
  bool interrupt = false;
};

// Home and End as wine decodes them from a terminal: CSI H and CSI F.
const std::vector<std::string> Home = {"-H", "1b", "5b", "48"};
const std::vector<std::string> End = {"-H", "1b", "5b", "46"};
constexpr int Running = -1;

struct Script {
  const char* name;
  const Documents& document;
  std::vector<Step> steps;
  int exitCode = Running;  // at the end of the steps, or still running (then Alt-X ends it)
  std::vector<std::string> environment = {};
  bool stalledDevice = false;  // a pipe that never drains, as StalledDeviceName in the folder
  std::string printed = "";    // a file the script prints to, the same from both
};

std::string NumberedText() {
  std::string text = "First line of the document\nBox ╔═╗ and café\n";
  for (int line = 3; line < 200; ++line) {
    text += line == 120 ? "here is the Needle we want\n" : "Line " + std::to_string(line) + "\n";
  }
  return text + "The last line\n";
}

// Lines of more than a pipe takes, twice: a print to a stalled device blocks.
std::string LongText() {
  std::string text;
  for (int line = 1; line <= 3000; ++line) text += "Line " + std::to_string(line) + " " + std::string(70, 'y') + "\n";
  return text;
}

// A line with a control byte and an escape sequence in it, shown and printed as glyphs.
Documents ControlsDocument() { return Pack("red? \x1B[31mno, a smiley \x01\nsecond line\n", "--encoding cp437"); }

std::string WindowsDocument(const std::string& document);

// A UTF-8 document in scripts of narrow characters, written by hand behind each viewer. (Wine's
// console draws both cells of a wide character, its leading and its trailing one, on a terminal:
// the headless tests of the console's cells cover wide characters.)
Documents Utf8Document() {
  const std::vector<std::string> lines = {"Печатает слияние ФАЙЛ(ов) на стандартный вывод.",
                                          "Σύγκριση αρχείων γραμμή προς γραμμή.",
                                          "Nối (các) TẬP_TIN rồi ghi ra đầu ra tiêu chuẩn. ✓ €"};
  const std::string forLinux = RunFolder().File(NewName("doc"));
  WriteDocumentProgram(forLinux, lines, ViewerStubs().front(), TextEncoding::Utf8);
  return {forLinux, WindowsDocument(EncodeDocument(lines, 0x1E, 0x70, TextEncoding::Utf8))};
}

// What a script leaves: the screen after each step (the first page first), and the printed file.
struct ScriptRun {
  std::vector<Screen> screens;
  std::string printed;
};

ScriptRun RunScript(Target target, const Script& script) {
  const std::string folder = RunFolder().File(NewName(TargetName(target)));
  std::filesystem::create_directory(folder);
  std::optional<StalledDevice> device;
  if (script.stalledDevice) device.emplace(folder + "/" + StalledDeviceName);
  ViewerRun viewer(target, script.document.For(target), folder, script.environment);
  ScriptRun run{.screens = {viewer.WaitForScreen("ESC to exit")}};
  for (const Step& step : script.steps) {
    if (step.interrupt) viewer.Interrupt();
    if (!step.keys.empty()) viewer.SendKeys(step.keys);
    if (script.exitCode != Running && &step == &script.steps.back()) {
      EXPECT_EQ(viewer.WaitForExit(), script.exitCode) << TargetName(target);
    }
    run.screens.push_back(viewer.WaitForScreen(step.shows, step.hides));
    EXPECT_TRUE(run.screens.back().Holds(step.shows) && (step.hides.empty() || !run.screens.back().Holds(step.hides)))
        << TargetName(target) << " does not show " << step.shows << ::testing::PrintToString(run.screens.back());
  }
  if (script.exitCode == Running) {
    viewer.SendKeys({"M-x"});
    EXPECT_EQ(viewer.WaitForExit(), 0) << TargetName(target);
  }
  if (!script.printed.empty()) run.printed = ReadWholeFile(folder + "/" + script.printed);
  return run;
}

TEST(WindowsViewerUnderWine, ShowsTheSameScreensAsTheLinuxViewerAfterTheSameKeys) {
  const Documents numbered = Pack(NumberedText());
  const Documents longer = Pack(LongText());
  const Documents controls = ControlsDocument();
  const Documents licence = Pack(TextOfLines(RepeatedLicence(40000)));
  const Documents utf8 = Utf8Document();
  const Script scripts[] = {
      {"the first page", numbered, {}},
      {"the first page without colours", numbered, {}, Running, {"NO_COLOR=1"}},
      {"PgDn", numbered, {{{"PgDn"}, "Line 25"}}},
      {"Down and Up, a scroll each way", numbered, {{{"Down"}, "Line 25"}, {{"Up"}, "First line"}}},
      {"End and Home", numbered, {{End, "The last line"}, {Home, "First line"}}},
      // The extended form: its match near the end is the licence's line 208 in its last copy.
      {"40,000 lines: End, PgUp, a search near the end, Home",
       licence,
       {{End, "d) If the work has interactive user interfaces"},
        {{"PgUp"}, "When you convey a covered work, you waive"},
        {{"f"}, "FIND:"},
        {{"-l", "conveying modified"}, "FIND: conveying modified"},
        {{"Enter"}, "5. Conveying Modified Source Versions.", "FIND:"},
        {Home, "GNU GENERAL PUBLIC LICENSE"}}},
      {"a search, its match at mid-screen and highlighted",
       numbered,
       {{{"f"}, "FIND:"}, {{"-l", "needle"}, "FIND: needle"}, {{"Enter"}, "here is the Needle", "FIND:"}}},
      {"print to a file",
       numbered,
       {{{"p"}, "DEVICE: PRN"}, {{"-l", "printed.txt"}, "DEVICE: printed.txt"}, {{"Enter"}, "ESC to exit"}},
       Running,
       {},
       false,
       "printed.txt"},
      // The empty name while the standard output is the terminal: the text goes on the user's own
      // screen, where it stands after the exit.
      {"print to the console, then Esc",
       controls,
       {{{"p"}, "DEVICE: PRN"}, {{"C-y"}, "DEVICE:", "PRN"}, {{"Enter"}, "ESC to exit"}, {{"Escape"}, "second line"}},
       0},
      {"a print to a device that never drains ends at Esc, the keys typed meanwhile kept",
       longer,
       {{{"p"}, "DEVICE: PRN"},
        {{"-l", StalledDeviceName}, "DEVICE: stalled"},
        {{"Enter"}, "DEVICE: stalled"},
        {{"PgDn"}, "DEVICE: stalled"},
        {{"Escape"}, "Line 25 "}},
       Running,
       {},
       true},
      {"a print to a device that never drains ends at the break, which ends the run with 255",
       longer,
       {{{"p"}, "DEVICE: PRN"},
        {{"-l", StalledDeviceName}, "DEVICE: stalled"},
        {{"Enter"}, "DEVICE: stalled"},
        {{}, "ESC to exit", "", true},
        {{"M-x"}, "^C"}},
       255,
       {},
       true},
      {"a UTF-8 document: a search for a word typed in Cyrillic, sideways through wide characters",
       utf8,
       {{{"f"}, "FIND:"},
        {{"-l", "ФАЙЛ"}, "FIND: ФАЙЛ"},
        {{"Enter"}, "Печатает", "FIND:"},
        {{"Right"}, "ечатает"},
        {{"Right"}, "чатает"}}},
      {"Esc", numbered, {{{"Escape"}, "Working ..."}}, 0},
      {"Alt-X", numbered, {{{"M-x"}, "Working ..."}}, 0},
      {"the break, then Alt-X", numbered, {{{}, "ESC to exit", "", true}, {{"M-x"}, "^C"}}, 255},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    const ScriptRun onLinux = RunScript(Target::Linux, script);
    const ScriptRun onWindows = RunScript(Target::Windows, script);
    ASSERT_EQ(onLinux.screens.size(), onWindows.screens.size());
    for (std::size_t step = 0; step < onLinux.screens.size(); ++step) {
      EXPECT_EQ(onWindows.screens[step], onLinux.screens[step]) << script.name << ", after step " << step;
    }
    EXPECT_EQ(onWindows.printed, onLinux.printed);
    if (!script.printed.empty()) {
      EXPECT_TRUE(onLinux.printed.starts_with("First line of the document\r\nBox \xC9\xCD\xBB and caf\x82\r\n"));
      EXPECT_TRUE(onLinux.printed.ends_with("The last line\r\n\x0C"));
    }
  }
}

// A document for Windows behind the Windows viewer's image, the lines as they stand.
std::string WindowsDocument(const std::string& document) {
  const std::string path = RunFolder().File(NewName("doc") + ".exe");
  std::ofstream(path, std::ios::binary) << ReadWholeFile(SELFDOC_WINDOWS_STUB) << document;
  return path;
}

// CON, the console by its device name, whatever the screen buffer shown when it is opened: the
// text goes on the user's own screen, as glyphs, and stands there after the exit.
TEST(WindowsViewerUnderWine, PrintingToConWritesGlyphsOnTheUsersScreen) {
  const std::string folder = RunFolder().File(NewName("con"));
  std::filesystem::create_directory(folder);
  ViewerRun viewer(Target::Windows, ControlsDocument().forWindows, folder, {});
  viewer.WaitForScreen("ESC to exit");
  viewer.SendKeys({"p"});
  viewer.WaitForScreen("DEVICE: PRN");
  viewer.SendKeys({"-l", "con"});
  viewer.WaitForScreen("DEVICE: con");
  viewer.SendKeys({"Enter"});
  viewer.WaitForScreen("ESC to exit");
  viewer.SendKeys({"Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
  const Screen screen = viewer.WaitForScreen("♀");
  EXPECT_TRUE(screen.Holds("red? ←[31mno, a smiley ☺")) << ::testing::PrintToString(screen);
  EXPECT_TRUE(screen.Holds("second line")) << ::testing::PrintToString(screen);
  EXPECT_FALSE(std::filesystem::exists(folder + "/con"));
}

// A print to the document's own file, by whatever name (its name, a hard link or a symbolic link
// beside it, its full path on the drive wine gives the root), or to a standard output appended to
// it, leaves the file as it was, and the viewer goes on. Another file is emptied first.
TEST(WindowsViewerUnderWine, APrintNeverWritesOntoItsOwnFile) {
  const std::string folder = RunFolder().File(NewName("own"));
  std::filesystem::create_directory(folder);
  const std::string program = folder + "/doc.exe";
  std::filesystem::copy_file(Pack(NumberedText()).forWindows, program);
  const std::string bytes = ReadWholeFile(program);
  std::filesystem::create_hard_link(program, folder + "/hard.exe");
  std::filesystem::create_symlink(program, folder + "/symbolic.exe");
  std::string fullPath = "Z:" + program;
  std::replace(fullPath.begin(), fullPath.end(), '/', '\\');
  const std::string other = folder + "/longer.txt";
  WriteWholeFile(other, std::string(100000, '~'));
  struct Case {
    const char* name;
    std::string device;
    std::string appendTo;
  };
  const Case cases[] = {
      {"its name", "doc.exe", ""},
      {"a hard link", "hard.exe", ""},
      {"a symbolic link", "symbolic.exe", ""},
      {"its full path", fullPath, ""},
      {"its standard output appended to it", "", program},
      {"a longer file of its own", "longer.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRun viewer(Target::Windows, program, folder, {}, c.appendTo);
    viewer.WaitForScreen("ESC to exit");
    viewer.SendKeys({"p"});
    viewer.WaitForScreen("DEVICE: PRN");
    viewer.SendKeys({"C-y"});
    if (!c.device.empty()) viewer.SendKeys({"-l", c.device});
    viewer.SendKeys({"Enter"});
    viewer.WaitForScreen("ESC to exit", "DEVICE:");
    viewer.SendKeys(End);
    EXPECT_TRUE(viewer.WaitForScreen("The last line").Holds("The last line"));
    viewer.SendKeys({"M-x"});
    EXPECT_EQ(viewer.WaitForExit(), 0);
    EXPECT_TRUE(ReadWholeFile(program) == bytes) << "the document's file was written";
  }
  const std::string printed = ReadWholeFile(other);
  EXPECT_TRUE(printed.starts_with("First line of the document\r\n") && printed.ends_with("The last line\r\n\x0C") &&
              printed.find('~') == std::string::npos);
}

TEST(WindowsViewerUnderWine, LoadFailuresLeaveTheirMessageAndExitCode) {
  struct Case {
    const char* name;
    std::string program;
    std::string message;
    int exitCode;
  };
  std::string tooManyLines = EncodeDocument({"a"}, 0x1E, 0x70);
  tooManyLines[2] = '\xFF';  // LineCount 16,383, without an extension
  tooManyLines[3] = '\x3F';
  const Case cases[] = {
      {"a viewer without a document", SELFDOC_WINDOWS_STUB, "Runtime error 100 at ", 100},
      {"too many lines", WindowsDocument(tooManyLines), "ERROR!  Insufficient memory to initialize data!", 2},
  };
  for (const Case& c : cases) {
    ViewerRun viewer(Target::Windows, c.program, RunFolder().Path(), {});
    EXPECT_EQ(viewer.WaitForExit(), c.exitCode) << c.name;
    const Screen screen = viewer.WaitForScreen(c.message);
    EXPECT_TRUE(screen.Holds("Working ...")) << c.name << ::testing::PrintToString(screen);
    EXPECT_TRUE(screen.Holds(c.message)) << c.name << ::testing::PrintToString(screen);
  }
}

TEST(WindowsViewerUnderWine, WithoutAConsoleTheDocumentsTextGoesToTheStandardOutput) {
  // Without a terminal wine gives the program no console to open.
  const Documents documents = Pack("First line\nBox ╔═╗ and café\n");
  const std::string program = ShellQuote(documents.forWindows);
  const std::string text = RunFolder().File(NewName("text"));
  const std::string messages = RunFolder().File(NewName("messages"));
  EXPECT_EQ(RunCommand(WineCommand("wine " + program) + " </dev/null >" + ShellQuote(text) + " 2>" +
                       ShellQuote(messages) + "; echo $?"),
            "0\n");
  EXPECT_EQ(ReadWholeFile(text), "First line\nBox ╔═╗ and café\n");
  EXPECT_EQ(ReadWholeFile(messages), "");
  // A reader that stops reading ends it quietly.
  const Documents longer = Pack(LongText());
  const std::string exitCode = RunFolder().File(NewName("exit"));
  EXPECT_EQ(RunCommand("{ " + WineCommand("wine " + ShellQuote(longer.forWindows)) + " </dev/null 2>&1; echo $? >" +
                       ShellQuote(exitCode) + "; } | head -1"),
            "Line 1 " + std::string(70, 'y') + "\n");
  EXPECT_EQ(ReadWholeFile(exitCode), "0\n");
}

// The document's data is seen in place, with a NUL behind it, wherever the data ends: with the
// file, within a page or at a page's end (where it is read instead), or before other bytes.
TEST(WindowsViewerUnderWine, TheDocumentIsWholeWhereverItsDataEnds) {
  constexpr uintmax_t PageSize = 4096;
  const std::string firstLine = "First line";
  const Documents plain = Pack(firstLine + "\nlast\n");
  const uintmax_t size = std::filesystem::file_size(plain.forWindows);
  const std::string emptyLines(static_cast<std::size_t>(PageSize - size % PageSize), '\n');
  const Documents pageEnd = Pack(firstLine + "\nlast\n" + emptyLines);
  ASSERT_EQ(std::filesystem::file_size(pageEnd.forWindows) % PageSize, 0u);
  // Its last line without a NUL of its own, and bytes behind the data: the line ends with the data.
  const Documents followed = Pack(firstLine + "\nlast\n");
  {
    const std::string data = firstLine + '\0' + "last" + '\0';
    std::fstream file(followed.forWindows, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(followed.forWindows) - data.size() - 4));
    const char shorter[4] = {static_cast<char>(data.size() - 1), 0, 0, 0};  // DataSize without that NUL
    file.write(shorter, sizeof shorter);
    file.seekp(-1, std::ios::end);
    file << "more bytes";  // over the line's NUL
  }
  struct Case {
    const char* name;
    std::string program;
    std::string text;
  };
  for (const Case& c : {Case{"ends with the file", plain.forWindows, "First line\nlast\n"},
                        Case{"ends with the file at a page's end", pageEnd.forWindows, "First line\nlast\n" + emptyLines},
                        Case{"bytes after the data", followed.forWindows, "First line\nlast\n"}}) {
    const std::string text = RunFolder().File(NewName("text"));
    EXPECT_EQ(RunCommand(WineCommand("wine " + ShellQuote(c.program)) + " </dev/null >" + ShellQuote(text) +
                         " 2>/dev/null; echo $?"),
              "0\n")
        << c.name;
    EXPECT_EQ(ReadWholeFile(text), c.text) << c.name;
  }
}

TEST(WindowsViewerUnderWine, PackInfoAndExtractReadTheWindowsDocument) {
  const std::string text = RunFolder().File("notes.txt");
  std::ofstream(text, std::ios::binary) << "First line\nBox ╔═╗ and café\n";
  const std::string document = RunFolder().File("NOTES.EXE");
  const std::string pack = ShellQuote(SELFDOC_PACK_BIN) + " pack --target windows-x86_64 " + ShellQuote(text) +
                           " -o " + ShellQuote(document) + " 2>&1; echo $?";
  ASSERT_EQ(RunCommand(pack), "0\n");
  const std::string stub = ReadWholeFile(SELFDOC_WINDOWS_STUB);
  EXPECT_EQ(ReadWholeFile(document).substr(0, stub.size()), stub);
  const std::string info = RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " info " + ShellQuote(document));
  EXPECT_NE(info.find("target:       windows-x86_64\n"), std::string::npos) << info;
  EXPECT_NE(info.find("image end:    " + std::to_string(stub.size()) + " "), std::string::npos) << info;
  EXPECT_EQ(RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " extract " + ShellQuote(document)), ReadWholeFile(text));

  ViewerRun viewer(Target::Windows, document, RunFolder().Path(), {});
  EXPECT_TRUE(viewer.WaitForScreen("Box ╔═╗ and café").Holds("Box ╔═╗ and café"));
  viewer.SendKeys({"Escape"});
  EXPECT_EQ(viewer.WaitForExit(), 0);
}

}  // namespace
}  // namespace selfdoc::testing
