#include "terminal/terminal_check.h"

// term.h defines macros named after every capability (lines, columns, ...):
// it stays inside this file.
#include <curses.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "terminal/terminal_charset.h"

namespace terminal {
namespace {

const std::string SetTerm =
    "\nset TERM to the type of your terminal (for example TERM=xterm-256color) and start tst again";

// tigetstr gives null for a capability the type lacks and -1 for a name that is not a string
// capability; neither may be dereferenced.
bool hasString(const char* capability) {
  const char* value = tigetstr(const_cast<char*>(capability));
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

// Looks the type up as curses will and drops the description again.
std::optional<std::string> unusableType(int outputFd, const std::string& term) {
  TERMINAL* const previous = cur_term;
  // Passing &found makes setupterm report a failure here; with a null pointer it would print a
  // message and exit the program.
  int found = 0;
  if (setupterm(term.c_str(), outputFd, &found) != OK) {
    set_curterm(previous);
    if (found < 0) return "no terminal descriptions (terminfo) found for terminal type '" + term + "'" + SetTerm;
    return "unknown terminal type '" + term + "'" + SetTerm;
  }
  const bool hardCopy = tigetflag(const_cast<char*>("hc")) > 0;
  const bool placesCursor = hasString("cup");
  // Frees the description setupterm installed; once previous is current again, the same call would
  // free that one instead.
  del_curterm(cur_term);
  set_curterm(previous);
  if (hardCopy || !placesCursor) {
    return "terminal type '" + term + "' cannot place the cursor" + SetTerm;
  }
  return std::nullopt;
}

// The terminal takes descriptors of its own (two streams and the terminfo
// file), and a run holds several files at once (the library, the results
// file with its backup and lock, a store with its journal, the engine
// module): with fewer free the first open that fails would name a wrong
// cause (an unknown terminal type, a file that cannot be opened).
constexpr int NeededDescriptors = 16;

std::optional<std::string> tooFewDescriptors(int fd) {
  std::vector<int> taken;
  int error = 0;
  while (taken.size() < NeededDescriptors) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
      error = errno;
      break;
    }
    taken.push_back(copy);
  }
  for (const int copy : taken) ::close(copy);
  if (error != EMFILE && error != ENFILE) return std::nullopt;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const std::string figure = limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_cur);
  return "too few file descriptors are free (" + std::to_string(taken.size()) + " of the " + std::to_string(NeededDescriptors) +
         " tst needs; ulimit -n is " + figure + ")\nraise the limit (for example ulimit -n 1024) and start tst again";
}

}  // namespace

std::optional<std::string> unusableTerminal(int inputFd, int outputFd, const std::string& term) {
  if (::isatty(inputFd) == 0) {
    return std::string("standard input is not a terminal\nstart tst in a terminal, without redirecting its input");
  }
  if (::isatty(outputFd) == 0) {
    return std::string("standard output is not a terminal\nstart tst in a terminal, without redirecting its output");
  }
  if (auto problem = tooFewDescriptors(inputFd)) return problem;
  if (term.empty()) return "the terminal type is not set (TERM is empty)" + SetTerm;
  if (auto problem = unusableType(outputFd, term)) return problem;
  const std::string codeset = environmentCodeset();
  if (!TerminalCharset::forCodeset(codeset)) {
    return "the character set of the locale (" + codeset +
           ") cannot show Russian text\nset LANG to a UTF-8 locale (for example LANG=C.UTF-8) or a Cyrillic one "
           "(KOI8-R, KOI8-U, CP1251, CP866) and start tst again";
  }
  return std::nullopt;
}

}  // namespace terminal
