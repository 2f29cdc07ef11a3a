#pragma once
// Starts programs from tests: every child has a time limit after which it is killed, and an X
// server of a test's own is started with -displayfd, so parallel runs never share a display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarn::test {

// What a child's end looked like.
struct ChildEnd {
  int status = -1;        // the exit status; -1 when it did not exit normally
  int signal = 0;         // the signal that ended it, if one did
  bool timedOut = false;  // killed by the time limit
};

class ChildProcess {
 public:
  // Starts argv[0] with exactly these variables; standard error (and output) goes to errorFile
  // when one is named.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> variables, const std::string& errorFile = {}) {
    std::vector<char*> args;
    for (std::string& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      posix_spawn_file_actions_adddup2(&actions, 2, 1);
    }
    if (posix_spawn(&m_Pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) m_Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() { Wait(std::chrono::seconds(0)); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_Pid > 0; }
  void Signal(int number) {
    if (m_Pid > 0) kill(m_Pid, number);
  }

  // Waits for the child's end; past the limit it is killed and reported as timed out.
  ChildEnd Wait(std::chrono::milliseconds limit) {
    ChildEnd end;
    if (m_Pid <= 0) return end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(m_Pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
        end.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_Pid = -1;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
  }

 private:
  pid_t m_Pid = -1;
};

// Runs a program to its end within the limit.
inline ChildEnd RunChild(std::vector<std::string> argv, std::vector<std::string> variables,
                         const std::string& errorFile, std::chrono::milliseconds limit) {
  ChildProcess child(std::move(argv), std::move(variables), errorFile);
  return child.Wait(limit);
}

// An Xvfb server of the test's own, on a display number the server picks and reports.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The write end must reach the server: a duplicate without close-on-exec.
    const int serverFd = fcntl(fds[1], F_DUPFD, 10);
    m_Server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(serverFd), "-screen", "0", screen,
                                 "-nolisten", "tcp"},
        std::vector<std::string>{"PATH=/usr/bin:/bin"}, "/dev/null");
    close(serverFd);
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) m_Name = ":" + number;
  }
  ~VirtualDisplay() { Stop(); }

  static bool Available() { return access("/usr/bin/Xvfb", X_OK) == 0; }
  // ":N", or empty when the server did not start.
  const std::string& Name() const { return m_Name; }
  void Stop() {
    if (!m_Server) return;
    m_Server->Signal(SIGTERM);
    m_Server->Wait(std::chrono::seconds(10));
    m_Server.reset();
  }

 private:
  std::unique_ptr<ChildProcess> m_Server;
  std::string m_Name;
};

}  // namespace tarn::test
