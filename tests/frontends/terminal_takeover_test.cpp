// The hold on a terminal, in a child process on a pseudo-terminal of the
// test's own: every ending signal gives the terminal back before the process
// dies by it, and the signals that end nothing leave the failure report
// waiting for its key.
#include "frontends/console/terminal_takeover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "frontends/console/failure_report.h"

namespace kaleidoscope {
namespace {

// A child whose standard input, output and error are a new pseudo-terminal, its
// controlling terminal. The test keeps the terminal's side open too, so that it can be
// read and its modes looked at after the child has gone.
class ChildOnTerminal {
 public:
  explicit ChildOnTerminal(const std::function<void()>& run) {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // the faults raised below leave no core file
    // As a program starts: no signal ignored or blocked (this test process may have some).
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave_, descriptor);
    close(master_);
    run();
    _exit(0);
  }
  ~ChildOnTerminal() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  ChildOnTerminal(const ChildOnTerminal&) = delete;
  ChildOnTerminal& operator=(const ChildOnTerminal&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // What the child wrote, read until `expected` has come or a few seconds have passed.
  std::string ReadUntil(std::string_view expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (written_.find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd output{master_, POLLIN, 0};
      if (poll(&output, 1, 50) <= 0) continue;
      char bytes[256];
      const ssize_t count = read(master_, bytes, sizeof bytes);
      if (count > 0) written_.append(bytes, static_cast<std::size_t>(count));
    }
    return written_;
  }

  void Type(std::string_view keys) { (void)!write(master_, keys.data(), keys.size()); }

  // The child's wait status once it has ended.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

  // Whether the child has made the terminal raw within a few seconds.
  bool AwaitRaw() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((Modes().c_lflag & ICANON) != 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      usleep(1000);
    }
    return true;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string written_;
};

bool InLineModeWithEcho(const termios& modes) {
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0 &&
         (modes.c_lflag & ISIG) != 0;
}

TEST(TerminalTakeover, EveryEndingSignalGivesTheTerminalBackThenEndsTheProcessByIt) {
  const int ending[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV,   SIGABRT,
                        SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,    SIGXCPU,
                        SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                        SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMAX};
  for (const int signal_number : ending) {
    ChildOnTerminal child([signal_number] {
      const TerminalTakeover takeover({.enter = "[enter]", .leave = "[leave]", .min_bytes = 0});
      (void)!write(STDOUT_FILENO, "[drawn]", 7);
      raise(signal_number);
      (void)!write(STDOUT_FILENO, "[survived]", 10);
    });
    ASSERT_TRUE(child.started());
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << strsignal(signal_number) << ": wait status " << status;
    EXPECT_EQ(child.ReadUntil("[leave]"), "[enter][drawn][leave]") << strsignal(signal_number);
    EXPECT_TRUE(InLineModeWithEcho(child.Modes())) << strsignal(signal_number);
  }
}

// The report waits for a key with the terminal raw, and a signal whose default action
// does nothing to the process (a resized window, a child that ended) must not end it.
TEST(TerminalTakeover, SignalsThatEndNothingLeaveTheFailureReportWaitingForItsKey) {
  for (const int signal_number : {SIGWINCH, SIGCHLD, SIGURG, SIGCONT}) {
    ChildOnTerminal child([] {
      ReportFailureToUser("Illegal function call");
      _exit(7);
    });
    ASSERT_TRUE(child.started());
    const std::string_view question = "Press any key to return to system";
    ASSERT_NE(child.ReadUntil(question).find(question), std::string::npos);
    // Raw once the wait has taken the terminal over, its handlers in place.
    ASSERT_TRUE(child.AwaitRaw());
    kill(child.pid(), signal_number);
    child.Type("x");
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7)
        << strsignal(signal_number) << ": wait status " << status;
    EXPECT_EQ(child.ReadUntil("system\r\n"),
              "\r\nIllegal function call\r\nPress any key to return to system\r\n")
        << strsignal(signal_number);
    EXPECT_TRUE(InLineModeWithEcho(child.Modes())) << strsignal(signal_number);
  }
}

}  // namespace
}  // namespace kaleidoscope
