// The baseline of the start-up and memory figures: a C++ program built with
// the same compiler and flags that only starts ncurses, draws one frame,
// waits for a key and ends. Built twice: as an ordinary C++ program (the
// standard library loaded, as in every program that uses it), and with
// TST_BASELINE_C_RUNTIME_ONLY, touching nothing of the C++ library.
#include <curses.h>

#include <clocale>
#ifndef TST_BASELINE_C_RUNTIME_ONLY
#include <string>
#endif

int main() {
  std::setlocale(LC_CTYPE, "");
  SCREEN* s = newterm(nullptr, stdout, stdin);
  if (!s) return 1;
  raw();
  noecho();
#ifdef TST_BASELINE_C_RUNTIME_ONLY
  mvaddstr(0, 0, "ready");
#else
  const std::string text = std::string("ready") + std::string(30, ' ');  // longer than the short-string buffer
  mvaddstr(0, 0, text.c_str());
#endif
  refresh();
  getch();
  endwin();
  delscreen(s);
  return 0;
}
