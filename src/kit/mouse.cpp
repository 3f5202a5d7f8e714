#include "kit/mouse.h"

#include <algorithm>

namespace kit {

Mouse::Mouse(Keyboard& keyboard) : keyboard_(keyboard) {}

bool Mouse::present() const { return keyboard_.hasMouse(); }

// The terminal draws its own pointer; showing only records the state.
void Mouse::show() {
  if (present()) shown_ = true;
}

void Mouse::hide() { shown_ = false; }

bool Mouse::inArea(int x1, int y1, int x2, int y2) const {
  return present() && Rect{x1, y1, x2, y2}.contains(x_, y_);
}

void Mouse::moveTo(int x, int y) {
  if (!present()) return;
  x_ = std::clamp(x, 1, ScreenWidth);
  y_ = std::clamp(y, 1, ScreenHeight);
}

KeyWord Mouse::waitKeyOrClick() {
  for (;;) {
    const InputEvent e = keyboard_.waitEvent();
    if (!e.mouse) return e.key;
    // A press on a terminal that claims no mouse is not ours to report.
    if (!present()) continue;
    moveTo(e.x, e.y);
    return makeKey(keyScan(e.key), 0);
  }
}

}  // namespace kit
