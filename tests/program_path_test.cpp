// Finding the program's own file: the order of the ways to it, PATH as the shell reads it, and the
// check that a name found is this program and not, say, the emulator it runs under.
#include "posix/program_path.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "viewer_harness.hpp"

namespace selfdoc {
namespace {

// Each row pairs the clues with the names its judge accepts. The judge is a plain set lookup, so a
// row decides what counts as this program without needing such files on disk.
TEST(ProgramPath, TheFirstNameThatIsThisProgramWins) {
  struct Case {
    const char* label;
    ProgramClues clues;
    std::set<std::string> thisProgram;  // the names the judge accepts
    // A row sets either path or nameTried. The other keeps its default and is compared as well, so
    // a name that was found must not also be reported as tried in vain.
    ProgramLocation expected;
  };
  // In the PATH row "/a:/b/" is tried as /a/doc, which the judge refuses, then as /b/doc without a
  // doubled slash. That row also accepts "doc" and "./doc", so it fails if a bare argv[0] is tried
  // in the current folder first.
  const Case cases[] = {
      {"/proc first", {.execFn = "/x/doc", .argv0 = "doc", .pathVariable = "/x"},
       {"/proc/self/exe", "/x/doc"}, {.path = "/proc/self/exe"}},
      {"no /proc: the name the system started it by", {.execFn = "./doc", .argv0 = "doc"},
       {"./doc"}, {.path = "./doc"}},
      {"/proc is an emulator", {.execFn = "/x/doc", .argv0 = "/x/doc"}, {"/x/doc"}, {.path = "/x/doc"}},
      {"argv[0] with a slash", {.argv0 = "../bin/doc"}, {"../bin/doc"}, {.path = "../bin/doc"}},
      {"argv[0] looked up in PATH", {.argv0 = "doc", .pathVariable = "/a:/b/"},
       {"/b/doc", "doc", "./doc"}, {.path = "/b/doc"}},
      {"an empty PATH entry is the current folder", {.argv0 = "doc", .pathVariable = "/a::/b"},
       {"./doc", "/b/doc"}, {.path = "./doc"}},
      {"a bare name without PATH is not looked for", {.argv0 = "doc"}, {"doc", "./doc"}, {.nameTried = "doc"}},
      {"nothing found: the name it was started by", {.execFn = "/x/doc", .argv0 = "/y/doc"}, {},
       {.nameTried = "/y/doc"}},
      {"nothing found, no argv[0]", {.execFn = "/x/doc"}, {}, {.nameTried = "/x/doc"}},
  };
  for (const Case& c : cases) {
    const ProgramLocation found =
        LocateProgram(c.clues, [&](const std::string& name) { return c.thisProgram.count(name) > 0; });
    EXPECT_EQ(found.path, c.expected.path) << c.label;
    EXPECT_EQ(found.nameTried, c.expected.nameTried) << c.label;
  }
}

TEST(ProgramPath, PathCandidatesInTheShellsOrder) {
  EXPECT_EQ(PathCandidates("doc", "/usr/bin:/bin/"), (std::vector<std::string>{"/usr/bin/doc", "/bin/doc"}));
  // Two colons make three entries, the outer ones empty, so ./doc comes twice: duplicates are
  // kept. An empty PATH, as in the next check, is one empty entry, whereas the table's row that
  // leaves pathVariable out expects no lookup.
  EXPECT_EQ(PathCandidates("doc", ":/bin:"), (std::vector<std::string>{"./doc", "/bin/doc", "./doc"}));
  EXPECT_EQ(PathCandidates("doc", ""), (std::vector<std::string>{"./doc"}));
}

TEST(ProgramPath, OnlyThisProgramsOwnImageIsThisProgram) {
  const std::string notElf = testing::WriteTempFile("MZ not an ELF file at all, but long enough to hold a header");
  // The literal is split because a hex escape takes in every hex digit that follows, and E is one.
  const std::string shortElf = testing::WriteTempFile("\x7F" "ELF", "short");
  EXPECT_TRUE(NamesThisProgram("/proc/self/exe"));
  EXPECT_FALSE(NamesThisProgram("/bin/sh"));  // another program
  EXPECT_FALSE(NamesThisProgram(notElf));
  EXPECT_FALSE(NamesThisProgram(shortElf));
  EXPECT_FALSE(NamesThisProgram("/proc/self"));  // a folder
  EXPECT_FALSE(NamesThisProgram(testing::TestScratchDir().File("no-such-file")));
  // The bare name passed here plays no part in the result, as /proc/self/exe is accepted before
  // argv[0] is considered.
  EXPECT_EQ(LocateThisProgram("selfdoc_tests").path, "/proc/self/exe");
}

}  // namespace
}  // namespace selfdoc
