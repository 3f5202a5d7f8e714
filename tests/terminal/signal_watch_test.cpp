// The signal watch: what it catches, what it leaves as the parent set it,
// and that everything comes back when it ends.
#include "terminal/signal_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace terminal {
namespace {

void (*handlerOf(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

// Lets the blocked signals in for a moment, as the backend's waits do.
void letSignalsIn(const SignalWatch& watch) {
  const timespec none{0, 0};
  ppoll(nullptr, 0, &none, watch.waitMask());
}

TEST(SignalWatch, AStopFromOutsideIsSeenAtTheWaitAndAContinueToo) {
  ASSERT_EQ(handlerOf(SIGTSTP), SIG_DFL);
  {
    SignalWatch watch;
    EXPECT_NE(handlerOf(SIGTSTP), SIG_DFL);
    kill(getpid(), SIGTSTP);  // blocked until the wait: nothing stops here
    EXPECT_FALSE(watch.takeStop());
    letSignalsIn(watch);
    EXPECT_TRUE(watch.takeStop());
    EXPECT_FALSE(watch.takeStop());

    kill(getpid(), SIGCONT);
    letSignalsIn(watch);
    EXPECT_TRUE(watch.takeContinue());
    EXPECT_EQ(watch.endingSignal(), 0);
  }
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGCONT), SIG_DFL);
}

TEST(SignalWatch, ASigtstpTheParentIgnoresStaysIgnored) {
  signal(SIGTSTP, SIG_IGN);
  {
    SignalWatch watch;
    EXPECT_EQ(handlerOf(SIGTSTP), SIG_IGN);
    kill(getpid(), SIGTSTP);
    letSignalsIn(watch);
    EXPECT_FALSE(watch.takeStop());
  }
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_IGN);
  signal(SIGTSTP, SIG_DFL);
}

}  // namespace
}  // namespace terminal
