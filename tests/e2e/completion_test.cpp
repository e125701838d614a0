// The shell completion as it is installed (completion/): bash's with Debian's bash-completion,
// its completion function called as bash calls it, and zsh's typed into a zsh in tmux. The
// options and the targets it offers are those the packer itself names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "scratch_dir.hpp"
#include "tmux_session.hpp"

namespace selfdoc {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using Words = std::set<std::string>;

constexpr const char* BashCompletionLibrary = "/usr/share/bash-completion/bash_completion";

// Loads bash-completion and the completion of selfdoc, then completes the line given, its words
// split as readline splits them (an "=" is a word of its own), and prints the completions.
constexpr const char* BashCompleter = R"(
source /usr/share/bash-completion/bash_completion
source "$1"
COMP_LINE=$2
COMP_POINT=${#COMP_LINE}
COMP_WORDS=()
for word in $COMP_LINE; do
  if [[ $word == *=* ]]; then COMP_WORDS+=("${word%%=*}" = "${word#*=}"); else COMP_WORDS+=("$word"); fi
done
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_selfdoc selfdoc "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

Words Lines(const std::string& text) {
  Words words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) words.insert(line);
  }
  return words;
}

// What bash completes `line` to, run in `dir`.
Words BashCompletions(const std::string& line, const std::string& dir = ".") {
  return Lines(RunCommand("cd " + ShellQuote(dir) + " && bash --norc --noprofile -c " +
                          ShellQuote(BashCompleter) + " bash " +
                          ShellQuote(SELFDOC_SOURCE_DIR "/completion/selfdoc.bash") + " " +
                          ShellQuote(line) + " 2>/dev/null"));
}

// The options that `selfdoc [COMMAND] --help` lists, on the indented lines that start with one:
// "-o, --output=OUTPUT", "--wrap".
Words HelpOptions(const std::string& command) {
  std::istringstream lines(RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " " + command + " --help"));
  Words options;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == 0 || start == std::string::npos || line[start] != '-') continue;
    std::istringstream words(line.substr(start));
    for (std::string word; words >> word && word[0] == '-';) {
      options.insert(word.substr(0, word.find_first_of(",=")));
    }
  }
  return options;
}

// The targets that the packer names when it is given an unknown one: "the targets are A, B and C".
Words PackerTargets() {
  const std::string message =
      RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " pack --target none in -o out 2>&1");
  const std::string lead = "the targets are ";
  const std::size_t start = message.find(lead) + lead.size();
  std::string list = message.substr(start, message.find('\n', start) - start);
  list.replace(list.rfind(" and "), 5, ", ");
  Words targets;
  for (std::size_t at = 0, end; at < list.size(); at = end + 2) {
    end = std::min(list.find(", ", at), list.size());
    targets.insert(list.substr(at, end - at));
  }
  return targets;
}

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(BashCompletionLibrary)) {
      GTEST_SKIP() << "no bash-completion (scripts/install-packages test installs it)";
    }
  }
};

TEST_F(CompletionTest, BashOffersTheOptionsOfEachCommandAsItsHelpListsThem) {
  EXPECT_EQ(BashCompletions("selfdoc "), (Words{"pack", "info", "extract"}));
  EXPECT_EQ(BashCompletions("selfdoc -"), HelpOptions(""));
  for (const char* command : {"pack", "info", "extract"}) {
    const Words options = HelpOptions(command);
    EXPECT_TRUE(options.contains("--help")) << command;
    EXPECT_EQ(BashCompletions("selfdoc " + std::string(command) + " notes.txt -"), options) << command;
  }
}

TEST_F(CompletionTest, BashCompletesTheValuesOfOptions) {
  // "--ta" is the start of --tab as well.
  EXPECT_EQ(BashCompletions("selfdoc pack --ta"), (Words{"--tab", "--target"}));
  EXPECT_EQ(BashCompletions("selfdoc pack --tar"), (Words{"--target"}));
  const Words targets = PackerTargets();
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ(BashCompletions("selfdoc pack --target "), targets);
  // The start of a name: the targets that begin with it.
  const std::string start = targets.begin()->substr(0, targets.begin()->find('-') + 1);
  Words starting;
  for (const std::string& target : targets) {
    if (target.starts_with(start)) starting.insert(target);
  }
  EXPECT_EQ(BashCompletions("selfdoc pack notes.txt --target=" + start), starting);

  // The encodings come from iconv, in lower case.
  EXPECT_TRUE(BashCompletions("selfdoc pack --encoding lati").contains("latin1"));
  EXPECT_TRUE(BashCompletions("selfdoc pack --encoding=cp125").contains("cp1252"));
  // A number or colours are typed, not completed from the files around; --wrap takes no value.
  EXPECT_EQ(BashCompletions("selfdoc pack --width "), Words{});
  EXPECT_EQ(BashCompletions("selfdoc pack --wrap="), Words{});
}

TEST_F(CompletionTest, BashCompletesFileNames) {
  testing::ScratchDir scratch;
  std::ofstream(scratch.File("notes.txt")) << "notes\n";
  std::filesystem::create_directory(scratch.File("docs"));
  EXPECT_EQ(BashCompletions("selfdoc pack no", scratch.Path()), (Words{"notes.txt"}));
  EXPECT_EQ(BashCompletions("selfdoc pack notes.txt -o ", scratch.Path()), (Words{"docs", "notes.txt"}));
  EXPECT_EQ(BashCompletions("selfdoc extract --output=n", scratch.Path()), (Words{"notes.txt"}));
  EXPECT_EQ(BashCompletions("selfdoc info ", scratch.Path()), (Words{"docs", "notes.txt"}));
}

TEST(ZshCompletionTest, CompletesCommandsOptionsAndTargets) {
  if (RunCommand("command -v zsh").empty()) GTEST_SKIP() << "no zsh (scripts/install-packages test installs it)";
  testing::TmuxSession zsh("zsh -f", 120, 30);
  zsh.SendKeys({"-l", "PS1='$ '; fpath=(" SELFDOC_SOURCE_DIR "/completion $fpath); "
                "autoload -Uz compinit; compinit -u -D; echo ready"});
  zsh.SendKeys({"Enter"});
  ASSERT_TRUE(zsh.WaitFor("ready"));

  // Types `line` on a cleared screen and a Tab after it.
  const auto complete = [&zsh](const std::string& line) {
    zsh.SendKeys({"C-u", "C-l"});
    zsh.SendKeys({"-l", line});
    zsh.SendKeys({"Tab"});
  };
  complete("selfdoc ");
  EXPECT_TRUE(zsh.WaitFor("extract  -- write the text of a document"));
  EXPECT_TRUE(zsh.WaitFor("info "));
  complete("selfdoc pack --tar");
  EXPECT_TRUE(zsh.WaitFor("$ selfdoc pack --target"));
  complete("selfdoc pack notes.txt -");
  for (const std::string& option : HelpOptions("pack")) EXPECT_TRUE(zsh.WaitFor(option + " ")) << option;
  complete("selfdoc pack notes.txt --target ");
  for (const std::string& target : PackerTargets()) EXPECT_TRUE(zsh.WaitFor(target)) << target;
  complete("selfdoc pack --encoding=utf-16l");
  EXPECT_TRUE(zsh.WaitFor("$ selfdoc pack --encoding=utf-16le "));
}

}  // namespace
}  // namespace selfdoc
