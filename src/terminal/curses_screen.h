// One ncurses screen on a pair of file descriptors: set-up and tear-down,
// the tty modes, colours and the size. The drawing itself is the frame
// writer's (terminfo_strings.cpp reads the terminal's strings); only these
// two files see ncurses, whose macros would otherwise leak into everything.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "files/stdio_file.h"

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
  // The first update: ncurses enters the program's screen (the alternate
  // one) and clears it. Every frame after it is the frame writer's.
  void takeTerminal();
  // Takes the new window size.
  void resize(int rows, int columns);
  // Gives the terminal back to the shell for a while (endwin: the shell's tty
  // modes, the primary screen); takeTerminal() takes it again.
  void suspend();
  void bell();
  // Bytes sent straight to the terminal, after everything drawn so far.
  void writeRaw(std::string_view bytes);

 private:
  using File = files::FilePtr;

  int outputFd_;
  // Closed after the screen is deleted, and also when the set-up fails part-way.
  File in_;
  File out_;
  void* screen_ = nullptr;  // SCREEN*
  bool mouseCapable_ = false;
};

}  // namespace terminal
