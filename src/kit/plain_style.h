// The window style with shadow, growing and its sound off for the windows
// made in a scope, then back as it was however the scope ends. A window
// keeps the style it was made with.
#pragma once

#include "kit/windows.h"

namespace kit {

class PlainStyle {
 public:
  explicit PlainStyle(Windows& windows) : windows_(windows), saved_(windows.style) {
    windows_.style.shadowOn = false;
    windows_.style.explodeOn = false;
    windows_.style.explodeSound = false;
  }
  ~PlainStyle() { windows_.style = saved_; }
  PlainStyle(const PlainStyle&) = delete;
  PlainStyle& operator=(const PlainStyle&) = delete;

 private:
  Windows& windows_;
  const WindowStyle saved_;
};

}  // namespace kit
