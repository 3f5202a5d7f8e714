// A screen rectangle saved when made and put back when the scope ends.
#pragma once

#include <optional>

#include "kit/screen.h"

namespace kit {

class SavedArea {
 public:
  // Saves the cells of r; ok() is false (and nothing will be restored) when
  // the memory service lacks the room for them.
  SavedArea(Screen& screen, const Rect& r) : screen_(screen), rect_(r) {
    saved_ = screen_.saveRect(r.x1, r.y1, r.x2, r.y2, true, cells_);
  }
  ~SavedArea() {
    if (saved_) screen_.restoreRect(rect_.x1, rect_.y1, rect_.x2, rect_.y2, true, cells_);
  }
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;

  bool ok() const { return saved_; }

 private:
  Screen& screen_;
  Rect rect_;
  std::optional<SavedCells> cells_;
  bool saved_ = false;
};

}  // namespace kit
