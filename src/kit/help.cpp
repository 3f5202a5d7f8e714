/*
 * Takes F1 through the keyboard's filter and shows help for the innermost place.
 */
#include "kit/help.h"

namespace kit {

Help::Help(Keyboard& keyboard) {
  keyboard.setKeyFilter([this](const InputEvent& e) { return take(e); });
}

bool Help::take(const InputEvent& e) {
  if (showing_ || e.mouse || e.key != key::F1 || !show_ || places_.empty()) return false;
  showing_ = true;
  // Clears the flag even when show_ throws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{showing_};
  show_(places_.back());
  return true;
}

}  // namespace kit
