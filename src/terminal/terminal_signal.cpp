#include "terminal/terminal_signal.h"

#include <csignal>
#include <cstdlib>

namespace terminal {

void TerminalSignal::reraise() const {
  std::signal(signal_, SIG_DFL);
  std::raise(signal_);
  std::_Exit(128 + signal_);  // the signal was blocked or ignored by the parent
}

}  // namespace terminal
