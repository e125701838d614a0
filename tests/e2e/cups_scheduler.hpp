// A real print spooler for tests: a CUPS scheduler of the test's own, on a private socket with all
// its folders in a temporary directory, printing to a network printer on loopback that keeps
// every byte it receives.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace selfdoc::testing {

// A printer on 127.0.0.1 speaking the raw socket protocol: each connection is one job, its bytes
// everything received until the sender closes.
class LoopbackPrinter {
 public:
  LoopbackPrinter();
  ~LoopbackPrinter();
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  int Port() const { return port_; }
  // The bytes of the next job that has ended, or nothing when none ends within `timeout`.
  std::optional<std::string> WaitForJob(std::chrono::milliseconds timeout);

 private:
  void Serve();
  std::string Receive(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable jobEnded_;
  std::vector<std::string> jobs_;
  std::thread thread_;
};

// cupsd running in the foreground as a child of the test, listening only on a Unix socket.
class CupsScheduler {
 public:
  // Starts the scheduler; Started() tells whether it came up, WhyNotStarted() why not.
  CupsScheduler();
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  bool Started() const { return started_; }
  const std::string& WhyNotStarted() const { return whyNotStarted_; }

  // Adds a raw queue printing to socket://127.0.0.1:`port` and makes it the default destination.
  // Returns the failing command with its output, or "" when it worked.
  std::string AddDefaultRawQueue(const std::string& name, int port);

  // NAME=VALUE settings that point the CUPS clients (lp, lpadmin) at this scheduler alone.
  std::vector<std::string> ClientEnvironment() const;
  struct ClientResult {
    int status = -1;     // the exit code, -1 when killed
    std::string output;  // standard output and error together
  };
  // Runs a shell command with the client environment.
  ClientResult RunClient(const std::string& command) const;
  // The last lines of the scheduler's error log, for failure messages.
  std::string LogTail() const;
  // The temporary directory, for the test's own files.
  const std::string& Directory() const { return directory_; }

 private:
  void WriteConfiguration() const;
  bool WaitUntilListening();

  std::string directory_;
  std::string socket_;
  int pid_ = -1;
  bool started_ = false;
  std::string whyNotStarted_;
};

}  // namespace selfdoc::testing
