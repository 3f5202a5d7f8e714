// The bare ncurses program beside ours: the same screens drawn by ncurses
// (newterm on a pseudo-terminal of its own, xterm-256color) and the bytes it
// writes for each update counted. A baseline measured in the same run.
#pragma once

#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "counting_pty.h"

namespace bench {

// One cell as a terminal shows it: a glyph in UTF-8 and palette colours (-1:
// the terminal's default).
struct PlainCell {
  std::string text = " ";
  int fg = -1, bg = -1;
  bool bold = false, blink = false, reverse = false;
};
using PlainScreen = std::vector<PlainCell>;  // 80 x 25, row by row

class NcursesRenderer {
 public:
  NcursesRenderer() {
    std::setlocale(LC_ALL, "C.UTF-8");
    out_ = ::fdopen(::dup(pty_.slave()), "w");
    in_ = ::fdopen(::dup(pty_.slave()), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    if (!screen_) throw std::runtime_error("newterm failed");
    set_term(screen_);
    start_color();
    use_default_colors();
    noecho();
    curs_set(0);
    leaveok(stdscr, TRUE);
    idlok(stdscr, TRUE);
    refresh();
    flush();
  }
  ~NcursesRenderer() {
    set_term(screen_);
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  NcursesRenderer(const NcursesRenderer&) = delete;
  NcursesRenderer& operator=(const NcursesRenderer&) = delete;

  // The bytes ncurses writes to show `s` after what it showed last.
  std::size_t draw(const PlainScreen& s) {
    set_term(screen_);
    put(s);
    const std::size_t before = flush();
    refresh();
    return flush() - before;
  }
  // The bytes of a full repaint of `s` (as after a resize).
  std::size_t repaint(const PlainScreen& s) {
    set_term(screen_);
    put(s);
    const std::size_t before = flush();
    clearok(curscr, TRUE);
    refresh();
    return flush() - before;
  }

 private:
  std::size_t flush() {
    std::fflush(out_);
    return pty_.settle();
  }
  short pairFor(int fg, int bg) {
    const auto key = std::make_pair(fg, bg);
    if (const auto it = pairs_.find(key); it != pairs_.end()) return it->second;
    const auto pair = static_cast<short>(pairs_.size() + 1);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    pairs_.emplace(key, pair);
    return pair;
  }
  void put(const PlainScreen& s) {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const PlainCell& c = s[static_cast<std::size_t>(y * 80 + x)];
        wchar_t wide[2] = {L' ', 0};
        std::mbstate_t state{};
        const char* text = c.text.c_str();
        if (std::mbsrtowcs(wide, &text, 1, &state) != 1) wide[0] = L'?';
        attr_t attrs = A_NORMAL;
        if (c.bold) attrs |= A_BOLD;
        if (c.blink) attrs |= A_BLINK;
        if (c.reverse) attrs |= A_REVERSE;
        cchar_t cell;
        setcchar(&cell, wide, attrs, pairFor(c.fg, c.bg), nullptr);
        mvadd_wch(y, x, &cell);
      }
    }
  }

  CountingPty pty_;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::map<std::pair<int, int>, short> pairs_;
};

}  // namespace bench
