// The signals a terminal session answers: a window resize (SIGWINCH) and the
// requests to end (SIGTERM, SIGHUP, SIGINT). They are blocked except while the
// backend waits (ppoll with waitMask()), so they are seen at a known point
// and never interrupt the program's own system calls.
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

  static constexpr std::array<int, 4> Watched{SIGWINCH, SIGTERM, SIGHUP, SIGINT};

 private:
  sigset_t oldMask_;
  sigset_t waitMask_;
  std::array<struct sigaction, Watched.size()> oldActions_{};
};

}  // namespace terminal
