// Thrown out of the backend's waits when the session is asked to end from
// outside: SIGTERM, SIGHUP, SIGINT, or the terminal going away (read as
// SIGHUP). The program's main catches it, lets the backend give the terminal
// back, and then ends by the signal (reraise()).
#pragma once

#include <exception>

namespace terminal {

class TerminalSignal : public std::exception {
 public:
  explicit TerminalSignal(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "terminal session ended by a signal"; }
  // Ends the process by the signal, with its default action. Call only after
  // the backend has ended.
  [[noreturn]] void reraise() const;

 private:
  int signal_;
};

}  // namespace terminal
