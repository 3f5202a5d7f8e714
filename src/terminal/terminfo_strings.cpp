#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "terminal/terminfo_strings.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace terminal {
namespace {

// A capability's string, or nothing when the terminal type lacks it.
const char* capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

// Without the padding delays ("$<5>") some terminal types ask for: they
// are for hardware terminals, and written out they would show as text.
std::string withoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string plain(const char* name) {
  const char* s = capability(name);
  return s ? withoutPadding(s) : std::string();
}

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// A capability with numeric parameters, formatted now (tiparm's result is
// only valid until its next call).
template <typename... Args>
std::function<std::string(Args...)> parameterised(const char* name) {
  const char* s = capability(name);
  if (!s) return [](Args...) { return std::string(); };
  const std::string format(s);
  return [format](Args... args) {
    const char* r = tiparm(format.c_str(), args...);
    return r ? withoutPadding(r) : std::string();
  };
}

}  // namespace

bool terminalTypeKnown(const std::string& term, int outputFd) {
  int error = 0;
  if (setupterm(term.empty() ? nullptr : term.c_str(), outputFd, &error) != OK) return false;
  del_curterm(cur_term);
  return true;
}

TerminalStrings currentTerminalStrings() {
  TerminalStrings t;
  t.moveTo = parameterised<int, int>("cup");
  t.moveToColumn = parameterised<int>("hpa");
  t.eraseChars = parameterised<int>("ech");
  t.foreground = parameterised<int>("setaf");
  t.background = parameterised<int>("setab");
  t.normal = plain("sgr0");
  t.bold = plain("bold");
  t.blink = plain("blink");
  t.reverse = plain("rev");
  t.clear = plain("clear");
  t.hideCursor = plain("civis");
  t.showCursor = plain("cnorm");
  t.scrollRegion = parameterised<int, int>("csr");
  t.scrollForward = plain("ind");
  t.scrollBack = plain("ri");
  t.eraseInBackground = flag("bce");
  t.lastCellScrolls = flag("am") && !flag("xenl");
  return t;
}

std::string currentLeaveScreenString() { return plain("rmcup"); }

LineDrawing currentLineDrawing() { return LineDrawing{plain("smacs"), plain("rmacs"), plain("acsc")}; }

ColourMode currentColourMode() { return colourModeFor(has_colors(), COLORS, COLOR_PAIRS); }

}  // namespace terminal
