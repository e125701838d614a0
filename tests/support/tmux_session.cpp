/*
 * Drives a private tmux server through shell commands: Tmux() adds the session's socket to a
 * subcommand and RunCommand runs it. The constructor starts the command in a detached window,
 * SendKeys types into it, and WaitFor polls Capture until a text shows. The exit code comes from a
 * file that the pane's shell writes once the command has ended, which WaitForExit polls. The
 * destructor stops the server before it removes the socket and that file.
 */
#include "tmux_session.hpp"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace selfdoc::testing {

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

std::string Trimmed(std::string text) {
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased.
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string opened again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession(const std::string& command, int cols, int rows,
                         const std::vector<std::string>& environment) {
  static int counter = 0;
  // The pid keeps test programs running side by side apart, the counter the sessions within one.
  const std::string id = std::to_string(getpid()) + "-" + std::to_string(++counter);
  socket_ = "/tmp/selfdoc-tmux-" + id;
  exitFile_ = "/tmp/selfdoc-exit-" + id;
  // WaitForExit would take a file left under the same name for this command's exit code.
  std::remove(exitFile_.c_str());
  std::string env = "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
  for (const auto& setting : environment) env += " " + ShellQuote(setting);
  // The command's exit code goes to a file; the pane then stays until the test ends.
  const std::string inner = env + " sh -c " + ShellQuote(command) + "; echo $? > " + exitFile_ +
                            "; sleep 600";
  // -f /dev/null keeps the user's tmux configuration out. `inner` already holds a quoted command
  // and is quoted again as a whole, for the shell that popen starts.
  Tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " " + ShellQuote(inner));
  // The status line takes up a row, so it goes off before the window is set to its full size.
  Tmux("set-option -g status off");
  Tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::remove(socket_.c_str());
  std::remove(exitFile_.c_str());
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  return RunCommand("tmux -S " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string arguments = "send-keys";
  for (const auto& key : keys) arguments += " " + ShellQuote(key);
  Tmux(arguments);
}

std::vector<std::string> TmuxSession::Capture(bool withEscapes) {
  std::istringstream text(Tmux(std::string("capture-pane -p -N") + (withEscapes ? " -e" : "")));
  std::vector<std::string> rows;
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

bool TmuxSession::WaitFor(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& row : Capture()) {
      if (row.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int TmuxSession::WaitForExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(exitFile_);
    int code;
    // Reading fails while the file is missing or still empty, and the polling goes on.
    if (file >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

int TmuxSession::PanePid() {
  // The pane runs sh; the command under test is its child.
  const std::string shellPid = Tmux("display-message -p '#{pane_pid}'");
  const std::string child = RunCommand("pgrep -P " + std::to_string(std::stoi(shellPid)) + " | head -1");
  return child.empty() ? -1 : std::stoi(child);
}

}  // namespace selfdoc::testing
