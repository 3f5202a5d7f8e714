#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "terminal/curses_screen.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <vector>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "terminal/write_all.h"

namespace terminal {
namespace {

SCREEN* asScreen(void* p) { return static_cast<SCREEN*>(p); }

std::FILE* reopen(int fd, const char* mode) {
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

// A glyph the terminal shows in one column; anything wider or unknown to the
// locale would shift the rest of the row, so it becomes "?".
wchar_t cellChar(kit::Byte b) {
  const auto c = static_cast<wchar_t>(kit::cp866::glyph(b));
  return ::wcwidth(c) == 1 ? c : L'?';
}

cchar_t styledChar(const kit::Cell& cell, ColourMode mode) {
  const CellStyle s = styleOf(cell.attr, mode);
  attr_t attrs = A_NORMAL;
  if (s.bold) attrs |= A_BOLD;
  if (s.blink) attrs |= A_BLINK;
  if (s.reverse) attrs |= A_REVERSE;
  const wchar_t text[2] = {cellChar(cell.ch), 0};
  cchar_t cc{};
  setcchar(&cc, text, attrs, static_cast<short>(s.pair), nullptr);
  return cc;
}

}  // namespace

CursesScreen::CursesScreen(int inputFd, int outputFd, const std::string& term)
    : outputFd_(outputFd) {
  in_.reset(reopen(inputFd, "r"));
  out_.reset(reopen(outputFd, "w"));
  SCREEN* s = newterm(term.empty() ? nullptr : term.c_str(), out_.get(), in_.get());
  if (!s) kit::throwRunTimeError(ENOTTY, false, "unknown terminal type");
  screen_ = s;
  set_term(s);
  raw();  // Ctrl+C and Ctrl+Z arrive as bytes
  noecho();
  nonl();
  typeahead(-1);  // never cut an update short for waiting input
  leaveok(stdscr, FALSE);
  const char* kmous = tigetstr(const_cast<char*>("kmous"));
  mouseCapable_ = kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous != '\0';
  if (has_colors()) start_color();
  mode_ = colourModeFor(has_colors(), COLORS, COLOR_PAIRS);
  // With 16 colours every cell names its pair, so pair 0 may stay the
  // terminal's own colours (the blank beyond the screen, and no colour reset
  // after each update). With 8 it stands for light grey on black.
  if (mode_ == ColourMode::Sixteen) use_default_colors();
  for (int p = 1; p < pairCount(mode_); ++p) {
    const PairColours c = pairColours(p, mode_);
    init_pair(static_cast<short>(p), static_cast<short>(c.foreground),
              static_cast<short>(c.background));
  }
}

CursesScreen::~CursesScreen() {
  set_term(asScreen(screen_));
  curs_set(1);
  endwin();
  delscreen(asScreen(screen_));
}

int CursesScreen::rows() const { return LINES; }
int CursesScreen::columns() const { return COLS; }

void CursesScreen::resize(int rows, int columns) {
  resizeterm(rows, columns);
  repaintAll();
}

void CursesScreen::repaintAll() {
  clearok(curscr, TRUE);
  werase(stdscr);
}

void CursesScreen::putCells(int row, int column, std::span<const kit::Cell> cells) {
  std::vector<cchar_t> line;
  line.reserve(cells.size());
  for (const kit::Cell& c : cells) line.push_back(styledChar(c, mode_));
  // wadd_wchnstr neither wraps nor scrolls, so the bottom-right cell is safe.
  mvwadd_wchnstr(stdscr, row, column, line.data(), static_cast<int>(line.size()));
}

void CursesScreen::showNotice(std::string_view text) {
  werase(stdscr);
  std::vector<kit::Cell> cells;
  for (char ch : text.substr(0, static_cast<std::size_t>(COLS > 0 ? COLS : 0))) {
    cells.push_back(kit::Cell{static_cast<kit::Byte>(ch), 7});
  }
  putCells(0, 0, cells);
}

void CursesScreen::placeCursor(int row, int column, bool visible) {
  const int want = visible ? 1 : 0;
  if (want != cursorVisibility_) {
    curs_set(want);
    cursorVisibility_ = want;
  }
  // A hidden cursor is left where the drawing ends, saving a move per update.
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) wmove(stdscr, row, column);
}

void CursesScreen::update() { wrefresh(stdscr); }

void CursesScreen::bell() { beep(); }

void CursesScreen::writeRaw(std::string_view bytes) {
  std::fflush(out_.get());
  writeAll(outputFd_, bytes);
}

}  // namespace terminal
