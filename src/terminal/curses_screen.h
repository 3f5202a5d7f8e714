// One ncurses screen on a pair of file descriptors: set-up and tear-down,
// colours, and the few drawing calls the backend needs. Only this file sees
// ncurses, whose macros would otherwise leak into everything.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "kit/types.h"
#include "terminal/colour_map.h"

namespace terminal {

class CursesScreen {
 public:
  // Throws kit::RunTimeError when the terminal type is unknown.
  CursesScreen(int inputFd, int outputFd, const std::string& term);
  ~CursesScreen();  // endwin: shell mode, normal cursor, the primary screen
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // The terminal type describes mouse reporting (terminfo kmous).
  bool mouseCapable() const { return mouseCapable_; }
  int rows() const;
  int columns() const;
  // Takes the new window size; the next update repaints everything.
  void resize(int rows, int columns);
  // The next update rewrites the whole terminal.
  void repaintAll();

  // Cells at a 0-based row and column.
  void putCells(int row, int column, std::span<const kit::Cell> cells);
  // Blanks the terminal and writes one line of code page 866 text at the top.
  void showNotice(std::string_view text);
  void placeCursor(int row, int column, bool visible);
  void update();
  void bell();
  // Bytes sent straight to the terminal, after everything drawn so far.
  void writeRaw(std::string_view bytes);

 private:
  struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  using File = std::unique_ptr<std::FILE, CloseFile>;

  int outputFd_;
  // Closed after the screen is deleted, and also when the set-up fails part-way.
  File in_;
  File out_;
  void* screen_ = nullptr;  // SCREEN*
  ColourMode mode_ = ColourMode::None;
  bool mouseCapable_ = false;
  int cursorVisibility_ = -1;
};

}  // namespace terminal
