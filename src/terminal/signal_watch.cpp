#include "terminal/signal_watch.h"

#include <csignal>

namespace terminal {
namespace {

// The one piece of static state: what the handler saw. A signal handler can
// reach nothing else; SignalWatch reads and clears it.
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t ending = 0;

extern "C" void onSignal(int sig) {
  if (sig == SIGWINCH) resized = 1;
  else if (ending == 0) ending = sig;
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
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < Watched.size(); ++i) sigaction(Watched[i], &sa, &oldActions_[i]);
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < Watched.size(); ++i) sigaction(Watched[i], &oldActions_[i], nullptr);
  // A request to end that came in after the last wait now takes its course.
  sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

bool SignalWatch::takeResize() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

int SignalWatch::endingSignal() const { return ending; }

}  // namespace terminal
