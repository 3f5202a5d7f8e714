// Puts the cursor's shape and position back when a menu choice or an edit
// ends, however it ends.
#pragma once

#include "kit/screen.h"

namespace kit {

class CursorKeeper {
 public:
  explicit CursorKeeper(Screen& s)
      : screen_(s), shape_(s.cursorShape()), x_(s.cursorScreenColumn()), y_(s.cursorScreenRow()) {}
  ~CursorKeeper() {
    screen_.moveCursorScreen(x_, y_);
    screen_.setCursorShape(shape_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Screen& screen_;
  CursorShape shape_;
  int x_, y_;
};

}  // namespace kit
