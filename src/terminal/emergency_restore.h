// A fatal signal (SIGQUIT, SIGABRT and so std::terminate, SIGSEGV, SIGBUS,
// SIGFPE, SIGILL) while a terminal session runs: the handler gives the
// terminal back with what was prepared in advance (the bytes that leave the
// program's screen, the tty modes to put back), using only write and
// tcsetattr, which are safe in a signal handler; then the signal takes its
// default action, so the exit status and any core dump are the signal's own.
// The handlers run on a stack of their own, so a stack overflow is caught too.
// A fault on another thread is passed to the thread that made this (the one
// that draws the screen), so no frame is drawn after the terminal is given back.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <string_view>

namespace terminal {

class EmergencyRestore {
 public:
  EmergencyRestore();   // installs the handlers, disarmed
  ~EmergencyRestore();  // disarms; the previous handlers and stack come back
  EmergencyRestore(const EmergencyRestore&) = delete;
  EmergencyRestore& operator=(const EmergencyRestore&) = delete;

  // From now on a fatal signal writes `bytes` (at most MaxBytes are kept) to
  // `fd` and sets `modes` on it. Arming again replaces what was prepared.
  void arm(int fd, std::string_view bytes, const termios& modes);
  // A fatal signal then just takes its default action (the terminal is
  // already the shell's).
  void disarm();

  static constexpr std::size_t MaxBytes = 512;
  static constexpr std::array<int, 6> Fatal{SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

 private:
  std::array<struct sigaction, Fatal.size()> oldActions_{};
  stack_t oldStack_{};
  bool stackInstalled_ = false;
};

}  // namespace terminal
