// The window unit: stacked, optionally framed windows with the screen saved
// under them, shadows, growing/shrinking and kept contents.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kit/screen.h"
#include "kit/services.h"
#include "kit/types.h"

namespace kit {

// A reference to a window record; NoWindow is nil.
using WindowHandle = int;
inline constexpr WindowHandle NoWindow = 0;

// Style settings, copied into a window when it is created.
struct WindowStyle {
  bool shadowOn = false;
  bool explodeOn = false;
  std::uint16_t explodeStepDelay = 15;  // ms between grow/shrink steps
  bool explodeSound = true;             // tone of 1320 - 35 * step Hz per step
};

struct WindowLayout {
  Rect frame;              // corners of the whole window (frame included)
  bool framed = true;
  bool clearOnShow = false;
  bool keepContents = false;
  Byte bodyAttr = 7, frameAttr = 7, headerAttr = 7;
  Text header;
};

class Windows {
 public:
  Windows(Screen& screen, Memory& memory, Sound& sound);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  WindowStyle style;

  // False, with nothing created, when memory is short.
  bool create(WindowHandle& handle, const WindowLayout& layout);
  // False if already shown.
  bool show(WindowHandle handle);
  // Returns the hidden window's handle, NoWindow when none is shown.
  WindowHandle hideTop();
  // False if the window is not on the screen.
  bool raise(WindowHandle handle);
  // Frees the record; NoWindow is ignored. The window must be off the screen.
  void destroy(WindowHandle handle);

  WindowHandle top() const;
  bool isShown(WindowHandle handle) const;
  bool exists(WindowHandle handle) const;
  // Interior (the whole rectangle when unframed).
  Rect interior(WindowHandle handle) const;

 private:
  struct Record;
  Record* find(WindowHandle handle) const;
  void saveUnder(Record& r);
  void restoreUnder(Record& r);
  void drawWindow(Record& r);
  void drawShadow(const Record& r);
  void drawStep(const Record& r, const Rect& step);
  void pace(const Record& r, int step);
  void grow(Record& r);
  void shrink(Record& r);
  void makeCurrent(const Record& r, int x, int y, CursorShape shape);

  Screen& screen_;
  Memory& memory_;
  Sound& sound_;
  std::map<WindowHandle, std::unique_ptr<Record>> records_;
  std::vector<WindowHandle> stack_;  // bottom first
  WindowHandle nextHandle_ = 1;
};

}  // namespace kit
