// The signals a terminal session answers: a window resize (SIGWINCH), the
// requests to end (SIGTERM, SIGHUP, SIGINT) and job control (SIGTSTP sent from
// outside, SIGCONT). They are blocked except while the backend waits (ppoll
// with waitMask()), so they are seen at a known point and never interrupt the
// program's own system calls. A SIGTSTP the parent ignores stays ignored.
#pragma once

#include <signal.h>

#include <array>

namespace terminal {

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();  // the previous handlers and signal mask come back
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The mask to wait with: the watched signals let through.
  const sigset_t* waitMask() const { return &waitMask_; }
  // Whether the window was resized since the last call.
  bool takeResize();
  // The ending signal that arrived, or 0.
  int endingSignal() const;
  // Whether a stop (SIGTSTP) was asked for since the last call.
  bool takeStop();
  // Whether the process was continued (SIGCONT) since the last call.
  bool takeContinue();
  // Stops the process until it is continued; the SIGCONT that continues it
  // is taken here, so takeContinue() does not report it again.
  void stopUntilContinued();

  static constexpr std::array<int, 6> Watched{SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT};

 private:
  sigset_t oldMask_;
  sigset_t waitMask_;
  std::array<struct sigaction, Watched.size()> oldActions_{};
};

}  // namespace terminal
