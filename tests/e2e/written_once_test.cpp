// Facts written once, read from the tree as it is: the targets stand in the one list of
// cmake/Targets.cmake and nowhere else in the build or the sources, and what names them for
// people (the packer's help, the shell completion, the manual page) names the same; the keys
// that the packer's help lists are the command table's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.hpp"
#include "tmux_session.hpp"
#include "viewer/command_table.hpp"

namespace selfdoc {
namespace {

using testing::ReadWholeFile;
using testing::RunCommand;
using testing::ShellQuote;
using Names = std::vector<std::string>;

const std::filesystem::path Source = SELFDOC_SOURCE_DIR;
const std::filesystem::path TargetList = Source / "cmake/Targets.cmake";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What stands between each `before` in `text` and the next of `after` behind it, in order.
Names Between(const std::string& text, std::string_view before, std::string_view after) {
  Names found;
  for (std::size_t at = text.find(before); at != std::string::npos; at = text.find(before, at)) {
    at += before.size();
    const std::size_t end = std::min(text.find_first_of(after, at), text.size());
    found.push_back(text.substr(at, end - at));
  }
  return found;
}

std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
  std::string replaced;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size()) {
    replaced.append(text, at, found - at).append(to);
  }
  return replaced.append(text, at);
}

// The words of `text`, split at blanks.
Names Words(const std::string& text) {
  Names words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Read(const std::filesystem::path& file) { return ReadWholeFile(file.string()); }

Names ListedTargets() { return Between(Read(TargetList), "\nselfdoc_target(", " \n)"); }

std::string PackHelp() { return RunCommand(ShellQuote(SELFDOC_PACK_BIN) + " pack --help"); }

TEST(WrittenOnce, TheTargetsStandInTheirListAndNowhereElseInTheBuildOrTheSources) {
  const Names targets = ListedTargets();
  ASSERT_FALSE(targets.empty());
  std::vector<std::filesystem::path> files = {Source / "CMakeLists.txt"};
  for (const char* folder : {"src", "cmake"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Source / folder)) {
      if (entry.is_regular_file() && entry.path() != TargetList) files.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& file : files) {
    const std::string text = Lower(Read(file));
    for (const std::string& target : targets) {
      std::string asIdentifier = target;
      std::replace(asIdentifier.begin(), asIdentifier.end(), '-', '_');
      EXPECT_EQ(text.find(target), std::string::npos) << file << " names " << target;
      EXPECT_EQ(text.find(asIdentifier), std::string::npos) << file << " names " << asIdentifier;
    }
  }
}

TEST(WrittenOnce, TheHelpTheCompletionAndTheManualPageNameTheListedTargets) {
  const Names targets = ListedTargets();
  std::string list;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == targets.size() ? " or " : ", ") + targets[i];
  }

  // The help's entry of --target, its lines joined.
  const Names help = Words(PackHelp());
  const auto entry = std::find(help.begin(), help.end(), "--target=NAME");
  ASSERT_NE(entry, help.end());
  std::string text;
  for (auto word = entry + 1; word != help.end() && !word->starts_with("--"); ++word) text += *word + " ";
  EXPECT_EQ(text, "the machine the document is to run on: " + list + " (default: this machine) ");

  const std::string bash = Read(Source / "completion/selfdoc.bash");
  const std::string bashTargets = bash.substr(bash.find("--target)"));
  EXPECT_EQ(Words(Between(bashTargets, "compgen -W '", "'").at(0)), targets);
  EXPECT_EQ(Words(Between(Read(Source / "completion/_selfdoc"), ":target:(", ")").at(0)), targets);

  // The manual page's TARGETS section: a tagged paragraph for each.
  const std::string page = Read(Source / "man/selfdoc.1");
  const std::size_t section = page.find("\n.SH TARGETS\n");
  ASSERT_NE(section, std::string::npos);
  const std::string targetsSection = page.substr(section, page.find("\n.SH ", section + 1) - section);
  Names named = Between(targetsSection, "\n.TP\n.B ", "\n");
  for (std::string& name : named) name = Replaced(name, "\\-", "-");
  EXPECT_EQ(named, targets);
}

// The key of a status label: its first word, up to a colon ("F:Find" is F); the arrows are one.
std::string KeyOfLabel(std::string_view label) {
  label.remove_prefix(std::min(label.find_first_not_of(' '), label.size()));
  if (label.size() == 1 && static_cast<unsigned char>(label[0]) < 0x20) return "arrows";
  return Lower(std::string(label.substr(0, label.find_first_of(": "))));
}

TEST(WrittenOnce, ThePackersHelpListsTheKeysOfTheStatusLine) {
  std::set<std::string> table;
  for (const KeyCommand& key : CommandTable) {
    if (!key.label.empty()) table.insert(KeyOfLabel(key.label));
  }
  // "(arrows, PgUp, PgDn, Home, End; F and A find; P prints; Esc)"
  const std::string help = PackHelp();
  const std::size_t open = help.find("full-screen (");
  ASSERT_NE(open, std::string::npos);
  const std::size_t start = help.find('(', open) + 1;
  std::string list = help.substr(start, help.find(')', start) - start);
  list = Replaced(Replaced(list, " and ", ","), ";", ",");
  std::set<std::string> listed;
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) listed.insert(Lower(Words(item).at(0)));
  EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace selfdoc
