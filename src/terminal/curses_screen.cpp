/*
 * Runs one ncurses screen on private copies of the two descriptors. The constructor opens the
 * streams, starts ncurses and sets the input modes; later calls act on ncurses' current screen,
 * and writeRaw goes past it to the caller's output descriptor.
 */
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "terminal/curses_screen.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>

#include "files/write_all.h"
#include "kit/runtime_error.h"
#include "terminal/terminfo_strings.h"

namespace terminal {
namespace {

SCREEN* asScreen(void* p) { return static_cast<SCREEN*>(p); }

std::FILE* reopen(int fd, const char* mode) {
  // Works on a duplicate, so closing the stream leaves the caller's descriptor open.
  const int copy = ::dup(fd);
  if (copy < 0) kit::throwRunTimeError(errno, false, "dup terminal");
  std::FILE* f = ::fdopen(copy, mode);
  if (!f) {
    const int err = errno;
    ::close(copy);
    kit::throwRunTimeError(err, false, "fdopen terminal");
  }
  return f;
}

}  // namespace

CursesScreen::CursesScreen(int inputFd, int outputFd, const std::string& term)
    : outputFd_(outputFd) {
  in_.reset(reopen(inputFd, "r"));
  out_.reset(reopen(outputFd, "w"));
  // An empty term makes newterm read TERM from the environment.
  SCREEN* s = terminalTypeKnown(term, outputFd)
                  ? newterm(term.empty() ? nullptr : term.c_str(), out_.get(), in_.get())
                  : nullptr;
  if (!s) kit::throwRunTimeError(ENOTTY, false, "unknown terminal type");
  screen_ = s;
  set_term(s);
  raw();  // Ctrl+C and Ctrl+Z arrive as bytes
  noecho();
  nonl();
  const char* kmous = tigetstr(const_cast<char*>("kmous"));
  // tigetstr gives null for an absent capability and -1 for a name that is not a string.
  mouseCapable_ = kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous != '\0';
  // The colour figures the frame writer's mode is chosen by; the frame
  // writer sets colours itself, so no ncurses pairs are made.
  if (has_colors()) start_color();
}

CursesScreen::~CursesScreen() {
  // curs_set and endwin act on the current screen, so this one is selected first.
  set_term(asScreen(screen_));
  curs_set(1);
  endwin();
  delscreen(asScreen(screen_));
}

int CursesScreen::rows() const { return LINES; }
int CursesScreen::columns() const { return COLS; }

void CursesScreen::takeTerminal() { wrefresh(stdscr); }

void CursesScreen::resize(int rows, int columns) { resizeterm(rows, columns); }

void CursesScreen::suspend() {
  std::fflush(out_.get());
  endwin();
}

void CursesScreen::bell() { beep(); }

void CursesScreen::writeRaw(std::string_view bytes) {
  // Buffered output goes first, or the bytes would overtake it.
  std::fflush(out_.get());
  files::writeAll(outputFd_, bytes);  // a terminal gone away takes nothing more
}

}  // namespace terminal
