// The kit's mouse routines. Without a mouse every operation does nothing and
// no press is ever reported. The terminal draws its own pointer; the kit only
// keeps its idea of where the pointer is (the last press or moveTo).
#pragma once

#include "kit/keys.h"
#include "kit/keyboard.h"

namespace kit {

class Mouse {
 public:
  explicit Mouse(Keyboard& keyboard);

  bool present() const;
  void show();
  void hide();
  bool shown() const { return shown_; }
  bool inArea(int x1, int y1, int x2, int y2) const;
  int row() const { return y_; }
  int column() const { return x_; }
  void moveTo(int x, int y);
  // A key's word, or character 0 with scan code 0xEF/0xEE/0xED/0xEC for a
  // left/right/both/middle press; the pointer then stands at the press.
  KeyWord waitKeyOrClick();

 private:
  Keyboard& keyboard_;
  bool shown_ = false;
  int x_ = 1, y_ = 1;
};

}  // namespace kit
