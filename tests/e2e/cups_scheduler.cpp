/*
 * Runs a private CUPS scheduler and a fake network printer, so that a test can print for real and
 * read back the bytes that came out. The CupsScheduler constructor fills a temporary directory,
 * writes two configuration files there, spawns cupsd and polls its Unix socket until it answers.
 * AddDefaultRawQueue then points a raw queue at a loopback port, and jobs sent with RunClient
 * travel through cupsd to LoopbackPrinter. There a thread takes one connection at a time and
 * queues each finished job under a mutex for WaitForJob. Both destructors wait for what they
 * started before they release what it uses.
 */
#include "cups_scheduler.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "scratch_dir.hpp"
#include "tmux_session.hpp"

extern char** environ;

namespace selfdoc::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* CupsdPath = "/usr/sbin/cupsd";
// The printer thread looks at stopping_ at least this often while idle, so it also bounds how long
// its destructor waits for an idle thread.
constexpr int PollMs = 50;

std::string LastLines(const std::string& text, std::size_t count) {
  std::deque<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
    // Keeps a window of at most `count` lines, so a long log never piles up in memory.
    if (lines.size() > count) lines.pop_front();
  }
  std::string last;
  for (const auto& line : lines) last += line + "\n";
  return last;
}

bool CanConnect(const std::string& socketPath) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy() writes no terminator; the one byte held back stays zero from the initialisation above.
  // The path made in the constructor has 34 characters and fits well.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Who the scheduler runs its filters and backends as: the lp user when it starts as root, which
// is why every folder it uses must be reachable by that user; the test's own user otherwise.
std::string RunAsSettings() {
  if (getuid() == 0) return "SystemGroup root\n";
  const passwd* user = getpwuid(getuid());
  const group* primary = getgrgid(getgid());
  // With no name for the user or the group, the configuration simply gets no User, Group or
  // SystemGroup lines.
  if (!user || !primary) return "";
  return std::string("User ") + user->pw_name + "\nGroup " + primary->gr_name + "\nSystemGroup " +
         primary->gr_name + "\n";
}

}  // namespace

LoopbackPrinter::LoopbackPrinter() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0, left from the zeroed address, lets the kernel pick a free port, so parallel tests do
  // not collide; getsockname then writes the chosen one back into `address`.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because Serve uses listener_ from its first round.
  thread_ = std::thread(&LoopbackPrinter::Serve, this);
}

LoopbackPrinter::~LoopbackPrinter() {
  // The order matters: the flag ends both polling loops, join waits for the thread to leave them,
  // and only then may the descriptor it polls be closed.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::optional<std::string> LoopbackPrinter::WaitForJob(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before waiting, so a job that ended before this call is returned at
  // once. Jobs come out in the order they ended, each one once.
  if (!jobEnded_.wait_for(lock, timeout, [this] { return !jobs_.empty(); })) return std::nullopt;
  std::string job = std::move(jobs_.front());
  jobs_.erase(jobs_.begin());
  return job;
}

void LoopbackPrinter::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Zero is a timeout and a negative value an error; both lead back to the check of stopping_.
    if (poll(&waiting, 1, PollMs) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string job = Receive(connection);
    close(connection);
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    jobEnded_.notify_all();
  }
}

std::string LoopbackPrinter::Receive(int connection) {
  std::string received;
  char buffer[65536];
  while (!stopping_) {
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, PollMs) <= 0) continue;
    const ssize_t n = read(connection, buffer, sizeof buffer);
    // Zero means that the sender closed, a negative value that the read failed; either way the
    // bytes so far are the job. A connection that sent nothing still counts, as an empty job.
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return received;
}

CupsScheduler::CupsScheduler() {
  // An array and not a pointer to a literal, since mkdtemp writes the final name over the X's.
  char pattern[] = "/tmp/selfdoc-cups-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary directory");
  directory_ = pattern;
  socket_ = directory_ + "/cups.sock";
  // Reachable by the lp user, which runs the printer backend.
  chmod(directory_.c_str(), 0755);
  // "spool" stands before "spool/tmp" because create_directory makes one level only. The chmod
  // that follows sets the mode whatever the umask is.
  for (const char* folder : {"conf", "spool", "spool/tmp", "cache", "state", "log", "ssl"}) {
    fs::create_directory(directory_ + "/" + folder);
    chmod((directory_ + "/" + folder).c_str(), 0755);
  }
  WriteConfiguration();

  if (access(CupsdPath, X_OK) != 0) {
    whyNotStarted_ = std::string(CupsdPath) + " is not installed (Debian package cups)";
    return;
  }
  const std::string output = directory_ + "/cupsd.out";
  const std::string conf = directory_ + "/cupsd.conf";
  const std::string files = directory_ + "/cups-files.conf";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in order, so standard error joins the output file opened just before.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // -f keeps cupsd in the foreground: pid_ is then the scheduler itself, which the destructor can
  // signal and wait for.
  const char* arguments[] = {CupsdPath, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  const int error = posix_spawn(&pid_, CupsdPath, &actions, nullptr, const_cast<char**>(arguments), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    whyNotStarted_ = std::string("cannot run ") + CupsdPath;
    return;
  }
  started_ = WaitUntilListening();
}

CupsScheduler::~CupsScheduler() {
  // The guard is vital: kill with -1 would signal every process this user may signal. Waiting for
  // the end keeps cupsd from writing into the directory while it is removed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

void CupsScheduler::WriteConfiguration() const {
  const std::string& d = directory_;
  // Only the private socket; no network port, no sharing, no web pages; anyone may do anything.
  std::ofstream(d + "/cupsd.conf") << "Listen " << socket_ << "\n"
                                   << "LogLevel debug\n"
                                   << "Browsing Off\n"
                                   << "WebInterface No\n"
                                   << "DefaultAuthType None\n"
                                   << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   << "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                   << "  </Limit>\n</Policy>\n";
  std::ofstream(d + "/cups-files.conf") << "ServerRoot " << d << "/conf\n"
                                        << "RequestRoot " << d << "/spool\n"
                                        << "TempDir " << d << "/spool/tmp\n"
                                        << "CacheDir " << d << "/cache\n"
                                        << "StateDir " << d << "/state\n"
                                        << "ServerKeychain " << d << "/ssl\n"
                                        << "CreateSelfSignedCerts no\n"
                                        << "Printcap " << d << "/printcap\n"
                                        << "AccessLog " << d << "/log/access_log\n"
                                        << "ErrorLog " << d << "/log/error_log\n"
                                        << "PageLog " << d << "/log/page_log\n"
                                        << "FileDevice No\n"
                                        << RunAsSettings();
}

bool CupsScheduler::WaitUntilListening() {
  // 10000 / 50 gives 200 rounds; only the sleeps are counted, not the time the checks take.
  for (int waited = 0; waited < 10000; waited += PollMs) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its number may be given to another process; the
      // destructor must not use it.
      pid_ = -1;
      whyNotStarted_ = "cupsd ended at once:\n" + LastLines(ReadWholeFile(directory_ + "/cupsd.out"), 10) + LogTail();
      return false;
    }
    if (CanConnect(socket_)) return true;
    usleep(PollMs * 1000);
  }
  whyNotStarted_ = "cupsd did not listen on " + socket_ + " within 10 s:\n" + LogTail();
  return false;
}

std::string CupsScheduler::AddDefaultRawQueue(const std::string& name, int port) {
  const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
  // The queue has to exist before -d can make it the default. -E after -p enables the queue and
  // lets it accept jobs; before -p it would ask for encryption instead.
  for (const std::string& command : {"lpadmin -p " + name + " -E -v " + uri + " -m raw", "lpadmin -d " + name}) {
    const ClientResult result = RunClient(command);
    if (result.status != 0) return command + ": " + result.output;
  }
  return "";
}

std::vector<std::string> CupsScheduler::ClientEnvironment() const {
  // HOME and CUPS_SERVERROOT keep the user's and the system's lpoptions out.
  return {"CUPS_SERVER=" + socket_, "CUPS_SERVERROOT=" + directory_ + "/conf", "HOME=" + directory_};
}

CupsScheduler::ClientResult CupsScheduler::RunClient(const std::string& command) const {
  std::string line = "env";
  for (const auto& setting : ClientEnvironment()) line += " " + ShellQuote(setting);
  // The redirection stands outside the quoted command, so it covers everything the inner shell
  // runs.
  line += " sh -c " + ShellQuote(command) + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  ClientResult result;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string CupsScheduler::LogTail() const {
  return "error_log:\n" + LastLines(ReadWholeFile(directory_ + "/log/error_log"), 30);
}

}  // namespace selfdoc::testing
