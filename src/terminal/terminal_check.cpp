/*
 * Tests the descriptors, then the terminal type, then the locale's character set, and returns the
 * first problem as a message. The terminfo lookup swaps in a description of its own and puts
 * cur_term back on success and on failure, so a curses terminal already set up stays current.
 */
#include "terminal/terminal_check.h"

// term.h defines macros named after every capability (lines, columns, ...):
// it stays inside this file.
#include <curses.h>
#include <term.h>
#include <unistd.h>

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

}  // namespace

std::optional<std::string> unusableTerminal(int inputFd, int outputFd, const std::string& term) {
  if (::isatty(inputFd) == 0) {
    return std::string("standard input is not a terminal\nstart tst in a terminal, without redirecting its input");
  }
  if (::isatty(outputFd) == 0) {
    return std::string("standard output is not a terminal\nstart tst in a terminal, without redirecting its output");
  }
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
