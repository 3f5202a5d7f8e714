// The check made before the terminal is touched: what it refuses and the
// first line of what it says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "terminal/terminal_check.h"

namespace terminal {
namespace {

// A pseudo-terminal's slave side and a pipe: a terminal and a non-terminal.
class Descriptors {
 public:
  Descriptors() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      tty_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    }
    if (::pipe(pipe_) != 0) pipe_[0] = pipe_[1] = -1;
  }
  ~Descriptors() {
    for (int fd : {master_, tty_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Descriptors(const Descriptors&) = delete;
  Descriptors& operator=(const Descriptors&) = delete;
  bool ready() const { return tty_ >= 0 && pipe_[1] >= 0; }
  int tty() const { return tty_; }
  int pipeEnd() const { return pipe_[1]; }

 private:
  int master_ = -1, tty_ = -1;
  int pipe_[2] = {-1, -1};
};

std::string firstLine(const std::optional<std::string>& text) {
  return text ? text->substr(0, text->find('\n')) : "(usable)";
}

struct Case {
  const char* name;
  bool inputTty, outputTty;
  const char* term;
  const char* firstLine;
};

const Case Cases[] = {
    {"xterm-256color", true, true, "xterm-256color", "(usable)"},
    {"linux console", true, true, "linux", "(usable)"},
    {"unknown type", true, true, "no-such-terminal", "unknown terminal type 'no-such-terminal'"},
    {"empty type", true, true, "", "the terminal type is not set (TERM is empty)"},
    {"no cursor addressing", true, true, "dumb", "terminal type 'dumb' cannot place the cursor"},
    {"input redirected", false, true, "xterm", "standard input is not a terminal"},
    {"output redirected", true, false, "xterm", "standard output is not a terminal"},
    // The descriptors are looked at first: an unusable type behind a pipe is
    // reported as the pipe.
    {"both wrong", true, false, "", "standard output is not a terminal"},
};

TEST(TerminalCheck, RefusesWhatCursesCannotDrawOnAndSaysWhy) {
  Descriptors fds;
  ASSERT_TRUE(fds.ready());
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    const auto problem = unusableTerminal(c.inputTty ? fds.tty() : fds.pipeEnd(),
                                          c.outputTty ? fds.tty() : fds.pipeEnd(), c.term);
    EXPECT_EQ(firstLine(problem), c.firstLine);
  }
}

TEST(TerminalCheck, EveryRefusalSaysWhatToDoOnItsSecondLine) {
  Descriptors fds;
  ASSERT_TRUE(fds.ready());
  const auto unknown = unusableTerminal(fds.tty(), fds.tty(), "no-such-terminal");
  ASSERT_TRUE(unknown);
  EXPECT_NE(unknown->find("\nset TERM to the type of your terminal"), std::string::npos) << *unknown;
  const auto piped = unusableTerminal(fds.tty(), fds.pipeEnd(), "xterm");
  ASSERT_TRUE(piped);
  EXPECT_NE(piped->find("\nstart tst in a terminal, without redirecting its output"), std::string::npos);
}

TEST(TerminalCheck, LeavesNoTerminalDescriptionBehind) {
  Descriptors fds;
  ASSERT_TRUE(fds.ready());
  // A second look after a refusal and after a success answers the same: the
  // lookup neither keeps nor reuses a description.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(unusableTerminal(fds.tty(), fds.tty(), "xterm"));
    EXPECT_TRUE(unusableTerminal(fds.tty(), fds.tty(), "dumb"));
  }
}

}  // namespace
}  // namespace terminal
