#include "terminal/signal_watch.h"

#include <csignal>

namespace terminal {
namespace {

// The one piece of static state: what the handler saw. A signal handler can
// reach nothing else; SignalWatch reads and clears it.
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t ending = 0;
volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void onSignal(int sig) {
  if (sig == SIGWINCH) resized = 1;
  else if (sig == SIGTSTP) stopAsked = 1;
  else if (sig == SIGCONT) continued = 1;
  else if (ending == 0) ending = sig;
}

bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

SignalWatch::SignalWatch() {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : Watched) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &oldMask_);
  waitMask_ = oldMask_;
  for (int sig : Watched) sigdelset(&waitMask_, sig);
  resized = 0;
  ending = 0;
  stopAsked = 0;
  continued = 0;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < Watched.size(); ++i) {
    sigaction(Watched[i], &sa, &oldActions_[i]);
    // Started without job control (SIGTSTP ignored): no stop is ever taken.
    if (Watched[i] == SIGTSTP && oldActions_[i].sa_handler == SIG_IGN) {
      sigaction(SIGTSTP, &oldActions_[i], nullptr);
    }
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < Watched.size(); ++i) sigaction(Watched[i], &oldActions_[i], nullptr);
  // A request to end that came in after the last wait now takes its course.
  sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

bool SignalWatch::takeResize() { return take(resized); }
bool SignalWatch::takeStop() { return take(stopAsked); }
bool SignalWatch::takeContinue() { return take(continued); }

void SignalWatch::stopUntilContinued() {
  // SIGSTOP, not SIGTSTP's default action: that one is discarded in an
  // orphaned process group, and the stop was asked for by whoever sent it.
  ::raise(SIGSTOP);
  // The SIGCONT that woke us is still pending (blocked): take it now.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const timespec now{0, 0};
  while (::sigtimedwait(&cont, nullptr, &now) == SIGCONT) {
  }
  continued = 0;
}

int SignalWatch::endingSignal() const { return ending; }

}  // namespace terminal
