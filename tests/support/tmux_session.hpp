// A tmux server of the test's own (private socket) running one command in a fixed-size window,
// with send-keys to type and capture-pane to read the screen.
#pragma once

#include <string>
#include <vector>

namespace selfdoc::testing {

class TmuxSession {
 public:
  // Starts `command` (run by sh -c inside tmux) in a window of `cols` x `rows`, with the extra
  // environment settings given as NAME=VALUE.
  TmuxSession(const std::string& command, int cols = 80, int rows = 25,
              const std::vector<std::string>& environment = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys with the given key names (tmux syntax: "Down", "Escape", "-l", "text" ...).
  void SendKeys(const std::vector<std::string>& keys);
  // The visible screen, one string per row (UTF-8), with trailing blanks kept.
  std::vector<std::string> Capture(bool withEscapes = false);
  // Waits (up to a few seconds) until some row contains `text`; false on time-out.
  bool WaitFor(const std::string& text, int timeoutMs = 5000);
  // Waits until the command has ended; returns its exit code, or -1 on time-out.
  int WaitForExit(int timeoutMs = 5000);
  // The pid of the command running in the pane.
  int PanePid();

  // Runs a tmux subcommand on this session's server; returns its standard output.
  std::string Tmux(const std::string& arguments);

 private:
  std::string socket_;
  std::string exitFile_;
};

// The text without its trailing blanks and line ends: a captured row, or a command's output.
std::string Trimmed(std::string text);

// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& command);
// Quotes a string for sh.
std::string ShellQuote(const std::string& text);

}  // namespace selfdoc::testing
