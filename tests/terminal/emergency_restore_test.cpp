// The emergency restore against real faults, each in a child process on a
// pseudo-terminal set raw as the session sets it: the prepared bytes reach
// the terminal, its earlier modes come back, and the child ends by the
// fault's own signal.
#include "terminal/emergency_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <functional>
#include <string>

namespace terminal {
namespace {

// Resets the attributes, shows the cursor and leaves the alternate screen.
constexpr std::string_view Restore = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Faults the compiler cannot see through, valid under the sanitizers too.
void writeToAPageWithNoAccess() {
  // With PROT_NONE the mapping succeeds but the first access raises SIGSEGV; volatile keeps the
  // store from being dropped.
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

void readPastTheEndOfAMappedFile() {
  char name[] = "/tmp/restoreXXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  void* map = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);  // the file is empty
  // Touching a mapped page that lies wholly past the end of its file raises SIGBUS, not SIGSEGV.
  [[maybe_unused]] const char c = *static_cast<volatile char*>(map);
}

volatile int bottomless = 1 << 30;  // deeper than any stack

// Uses up the stack, so a handler can run only on a stack of its own. Reading frame[0] after the
// inner call keeps the recursion from becoming a loop.
int deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return depth > bottomless ? 0 : deeper(depth + 1) + frame[0];
}

struct Fault {
  const char* name;
  int signal;
  std::function<void()> cause;
};

// googletest finds this by argument lookup and prints the name instead of raw bytes.
void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

struct EmergencyRestoreFault : ::testing::TestWithParam<Fault> {};

TEST_P(EmergencyRestoreFault, GivesTheTerminalBackThenEndsByTheSignal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    EmergencyRestore restore;
    // Armed with the modes read before the terminal goes raw, since those are the ones to bring
    // back.
    restore.arm(slave, Restore, before);
    termios raw = before;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // If the fault does not end the child, it exits with 0 and the WIFSIGNALED check fails.
    GetParam().cause();
    ::_exit(0);
  }
  ::close(slave);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  std::string seen;
  char buf[256];
  pollfd pfd{master, POLLIN, 0};
  // The child has ended, so its output is already waiting and no timeout is needed. Once it is
  // drained, the read fails because the slave side is closed, and the loop stops.
  while (::poll(&pfd, 1, 0) > 0) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(seen, Restore);
  termios after{};
  // Asked through the master, as the parent has closed its slave; on Linux both ends report the
  // same modes.
  ASSERT_EQ(::tcgetattr(master, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  ::close(master);
}

// The names ending in Sent deliver the signal by call; the other entries provoke it.
const Fault Faults[] = {
    {"SegmentationFault", SIGSEGV, writeToAPageWithNoAccess},
    {"StackOverflow", SIGSEGV, [] { deeper(0); }},
    {"BusError", SIGBUS, readPastTheEndOfAMappedFile},
    {"Terminate", SIGABRT, [] { std::terminate(); }},
    {"Abort", SIGABRT, [] { std::abort(); }},
    {"QuitSent", SIGQUIT, [] { ::kill(::getpid(), SIGQUIT); }},
    {"FloatingPointSent", SIGFPE, [] { std::raise(SIGFPE); }},
    {"IllegalInstructionSent", SIGILL, [] { std::raise(SIGILL); }},
};

INSTANTIATE_TEST_SUITE_P(Faults, EmergencyRestoreFault, ::testing::ValuesIn(Faults),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(EmergencyRestore, DisarmedOrEndedItLeavesTheSignalItsOwnAndWritesNothing) {
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    EmergencyRestore restore;
    // A pipe instead of a terminal, so that a single stray byte would be seen by the parent.
    restore.arm(fds[1], "armed", termios{});
    restore.disarm();
    std::raise(SIGQUIT);
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
  char c;
  // Both write ends are closed by now, so an empty pipe gives 0 at once instead of blocking.
  EXPECT_EQ(::read(fds[0], &c, 1), 0) << "nothing written";
  ::close(fds[0]);
  {
    // Built and destroyed in the parent without arming; the SIGSEGV action must afterwards be the
    // one found at the start.
    const EmergencyRestore restore;
  }
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace terminal
