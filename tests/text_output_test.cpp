#include "posix/text_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "headless_ports.hpp"
#include "scratch_dir.hpp"
#include "base/runtime_error.hpp"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;

// The standard output of the tests that do not look at it.
const OutputContext NoStandardOutput{};

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// What writing `text` and closing raises: 0 when nothing.
int ErrorOfWritingAndClosing(ByteSink& output, std::string_view text) {
  try {
    output.Write(Bytes(text));
    output.Close();
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

bool SigpipeIsDefault() {
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  return now.sa_handler == SIG_DFL;
}

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // Puts a shell script `name` whose body is `body` in a folder first on PATH.
  void InstallFakeProgram(const std::string& name, const std::string& body) {
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
  }
  // A spooler `lp` with that body, and an `lpstat` that says the scheduler runs and has a default
  // destination, as it says it in the C locale.
  void InstallFakeLp(const std::string& body) {
    InstallFakeProgram("lp", body);
    InstallFakeProgram("lpstat", RunningWithDestination);
  }

  static constexpr const char* RunningWithDestination =
      "echo 'scheduler is running'; echo 'system default destination: fake'";

  testing::ScratchDir scratch_;
  const fs::path dir_ = scratch_.Path();
  std::string savedPath_;
  RuntimeErrorsThrown runtimeErrors_;
};

TEST_F(TextOutputTest, FileIsTruncatedAndHoldsExactlyTheBytesWritten) {
  const fs::path path = dir_ / "out.txt";
  std::ofstream(path) << std::string(200000, 'z');
  // Pieces around the buffer's size: one byte, the rest of a full buffer, more than a buffer.
  std::string expected;
  for (int i = 0; i < 1 + 65535 + 70000 + 3; ++i) expected += static_cast<char>(i % 251);

  auto output = OpenTextOutput(path.string(), NoStandardOutput);
  ASSERT_NE(output, nullptr);
  std::size_t offset = 0;
  for (const std::size_t size : {1, 65535, 70000, 3}) {
    output->Write(Bytes(std::string_view(expected).substr(offset, size)));
    offset += size;
  }
  output->Close();
  EXPECT_EQ(ReadWholeFile(path), expected);
}

// The viewer hands on the name as the file system holds it, UTF-8, whole.
TEST_F(TextOutputTest, NamesOpenAsGiven) {
  const std::string folder = dir_.string() + "/";
  const struct {
    std::string typed;
    std::string created;
  } cases[] = {
      {folder + std::string(100, 'x'), folder + std::string(100, 'x')},
      {folder + "été.txt", folder + "été.txt"},
      {folder + "中文", folder + "中文"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created);
    auto output = OpenTextOutput(c.typed, NoStandardOutput);
    ASSERT_NE(output, nullptr);
    output->Write(Bytes("abc"));
    output->Close();
    EXPECT_EQ(ReadWholeFile(c.created), "abc");
  }
}

TEST_F(TextOutputTest, NamesThatCannotBeOpenedGiveNull) {
  const std::string missingFolder = (dir_ / "no" / "such" / "file").string();
  const std::string folder = dir_.string();
  const std::string withNul = folder + std::string("/a\0b", 4);
  for (const std::string& name : {missingFolder, folder, withNul}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenTextOutput(name, NoStandardOutput), nullptr);
  }
  EXPECT_FALSE(fs::exists(dir_ / "a"));
}

TEST_F(TextOutputTest, FullDeviceRaisesDiskFullAtTheWrite) {
  auto output = OpenTextOutput("/dev/full", NoStandardOutput);
  ASSERT_NE(output, nullptr);
  try {
    output->Write(Bytes("x"));
    FAIL() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, errors::DiskFull);
  }
}

TEST_F(TextOutputTest, EmptyNameWritesTheStandardOutputAndLeavesItOpen) {
  const std::string document = "A\x1b[2J\x82\r\n\x0c";
  const struct {
    bool isScreen;
    std::string received;
  } cases[] = {
      {false, document},
      {true, "A←[2Jé\r\n♀"},  // ESC, 0x82 and the form feed as their glyphs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isScreen ? "screen" : "not the screen");
    const int fd = memfd_create("stdout", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    int screenWrittenOver = 0;
    const OutputContext target{.standardOutput = fd, .standardOutputIsScreen = c.isScreen, .utf8 = true,
                               .screenWrittenOver = [&] { ++screenWrittenOver; }};

    auto output = OpenTextOutput("", target);
    ASSERT_NE(output, nullptr);
    output->Write(Bytes(document));
    output->Close();

    EXPECT_NE(fcntl(fd, F_GETFD), -1) << "closed";
    std::string received(64, '\0');
    received.resize(static_cast<std::size_t>(pread(fd, received.data(), received.size(), 0)));
    EXPECT_EQ(received, c.received);
    EXPECT_EQ(screenWrittenOver, c.isScreen ? 1 : 0);
    close(fd);
  }
}

// A named device that is a terminal gets glyphs too, and the screen is drawn again afterwards.
TEST_F(TextOutputTest, TerminalDeviceGetsGlyphsNeverRawBytes) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int screenWrittenOver = 0;
  const OutputContext context{.utf8 = true, .screenWrittenOver = [&] { ++screenWrittenOver; }};

  auto output = OpenTextOutput(ptsname(master), context);
  ASSERT_NE(output, nullptr);
  output->Write(Bytes("A]0;title"));
  output->Close();

  std::string received(64, '\0');
  received.resize(static_cast<std::size_t>(read(master, received.data(), received.size())));
  close(master);
  EXPECT_EQ(received.find('\x1B'), std::string::npos) << received;
  EXPECT_EQ(received.find('\x07'), std::string::npos) << received;
  EXPECT_NE(received.find("A←]0;title•♀"), std::string::npos) << received;
  EXPECT_EQ(screenWrittenOver, 1);
}

TEST_F(TextOutputTest, PrnInAnyCaseFeedsTheSpoolerAndNothingElse) {
  // The fake spooler keeps its input and where its output and a descriptor of ours would go.
  const fs::path received = dir_ / "received";
  const fs::path descriptors = dir_ / "descriptors";
  InstallFakeLp("cat > '" + received.string() + "'\n" +
                "fds=$(readlink /proc/$$/fd/1 /proc/$$/fd/2 /proc/$$/fd/57)\n" +
                "echo \"$fds\" > '" + descriptors.string() + "'\n" +
                "echo 'request id is fake-1'; echo complaint >&2");
  const int inheritable = dup2(STDERR_FILENO, 57);  // no close-on-exec
  ASSERT_EQ(inheritable, 57);
  const std::string document(100000, '\xdb');

  for (const char* name : {"PRN", "prn", "pRn"}) {
    SCOPED_TRACE(name);
    auto output = OpenTextOutput(name, NoStandardOutput);
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(SigpipeIsDefault());
    output->Write(Bytes(document));
    output->Write(Bytes("\r\n\x0c"));
    output->Close();
    EXPECT_TRUE(SigpipeIsDefault());
    EXPECT_EQ(ReadWholeFile(received), document + "\r\n\x0c");
    EXPECT_EQ(ReadWholeFile(descriptors), "/dev/null\n/dev/null\n");
  }
  close(inheritable);
}

TEST_F(TextOutputTest, SpoolerThatFailsIsAWriteFault) {
  const struct {
    const char* what;
    std::string lp;
    std::size_t written;
  } cases[] = {
      {"exits with 1", "cat > /dev/null; exit 1", 10},
      {"is killed", "cat > /dev/null; kill -KILL $$", 10},
      {"stops reading", "exit 0", 1 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFakeLp(c.lp);
    auto output = OpenTextOutput("PRN", NoStandardOutput);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(ErrorOfWritingAndClosing(*output, std::string(c.written, 'x')), errors::WriteFault);
    output = nullptr;
    EXPECT_TRUE(SigpipeIsDefault());
  }
}

// "PRN" is opened only where the print service can take a job: `lpstat -r -d`, asked in the C
// locale, says the scheduler runs and names a default destination. Otherwise nothing starts.
TEST_F(TextOutputTest, PrnWhereThePrintServiceCannotTakeAJobGivesNull) {
  const fs::path started = dir_ / "lp-started";
  const struct {
    const char* what;
    std::string lpstat;  // its body; "" when there is none
    bool opens;
  } cases[] = {
      {"running, with a destination", RunningWithDestination, true},
      {"running, without a destination", "echo 'scheduler is running'; echo 'no system default destination'", false},
      {"not running", "echo 'scheduler is not running'", false},
      {"a destination named but not running", "echo 'scheduler is not running'; echo 'system default destination: x'",
       false},
      {"asked other than with -r -d", "[ \"$*\" = '-r -d' ] || exit 0; " + std::string(RunningWithDestination), true},
      {"answering in the locale it is given", "[ \"$LC_ALL\" = C ] || { echo 'Zeitplandienst läuft'; exit 0; }; " +
                                                  std::string(RunningWithDestination), true},
      {"no lpstat", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "bin");
    fs::remove(started);
    InstallFakeProgram("lp", "PATH=/usr/bin:/bin; touch '" + started.string() + "'; cat > /dev/null");
    if (!c.lpstat.empty()) InstallFakeProgram("lpstat", c.lpstat);
    setenv("PATH", (dir_ / "bin").c_str(), 1);  // no lpstat of the system's
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    auto output = OpenTextOutput("PRN", NoStandardOutput);
    unsetenv("LC_ALL");
    EXPECT_EQ(output != nullptr, c.opens);
    if (output) output->Close();
    EXPECT_EQ(fs::exists(started), c.opens);
  }
}

// A "user" who stops the print whenever the output has no room, counting the times.
struct StopWhenFull {
  int stops = 0;
  bool operator()(int fd) {
    pollfd room{fd, POLLOUT, 0};
    if (::poll(&room, 1, 0) > 0) return true;
    ++stops;
    return false;
  }
};

// A FIFO that is never read: once it is full the print stops instead of waiting for ever; nothing
// more is written or asked, and the close reports nothing.
TEST_F(TextOutputTest, PrintToAFifoThatIsNeverReadStopsWhenTheUserStopsIt) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto user = std::make_shared<StopWhenFull>();
  const OutputContext context{.waitForRoom = [user](int fd) { return (*user)(fd); }};
  auto output = OpenTextOutput(fifo.string(), context);
  ASSERT_NE(output, nullptr);
  const std::string line(1000, 'x');
  for (int i = 0; i < 1000; ++i) output->Write(Bytes(line));
  EXPECT_EQ(ErrorOfWritingAndClosing(*output, "\x0c"), 0);
  EXPECT_EQ(user->stops, 1);
  int held = 0;
  ASSERT_EQ(ioctl(reader, FIONREAD, &held), 0);
  EXPECT_EQ(held, fcntl(reader, F_GETPIPE_SZ));
  close(reader);
}

// A spooler that stops reading: the print stops, and the spooler is ended rather than handed a
// job cut short; nothing is reported.
TEST_F(TextOutputTest, PrintToASpoolerThatNeverReadsStopsAndEndsTheSpooler) {
  InstallFakeLp("exec sleep 1000");
  auto user = std::make_shared<StopWhenFull>();
  const OutputContext context{.waitForRoom = [user](int fd) { return (*user)(fd); }};
  auto output = OpenTextOutput("PRN", context);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(ErrorOfWritingAndClosing(*output, std::string(1 << 20, 'x')), 0);
  EXPECT_EQ(user->stops, 1);
  EXPECT_TRUE(SigpipeIsDefault());
}

TEST_F(TextOutputTest, PrnWithoutASpoolerGivesNull) {
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(OpenTextOutput("PRN", NoStandardOutput), nullptr);
  EXPECT_TRUE(SigpipeIsDefault());
}

}  // namespace
}  // namespace selfdoc
