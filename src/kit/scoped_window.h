// A window owned by a scope: shown by the caller, and taken off the screen
// and freed when the scope ends, however it ends (a key wait that throws
// included), so no caller ever hides a window that is not its own.
#pragma once

#include "kit/windows.h"

namespace kit {

// Takes a window off the screen by its handle; false when it is not shown.
// A window covered by others is raised first, so the ones above it keep the
// screen they cover.
bool hideWindow(Windows& windows, WindowHandle handle);

class ScopedWindow {
 public:
  // Creates the window; ok() is false when memory was short.
  ScopedWindow(Windows& windows, const WindowLayout& layout);
  ~ScopedWindow();
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  bool ok() const { return handle_ != NoWindow; }
  WindowHandle handle() const { return handle_; }
  // False when the window could not be made or is on the screen already.
  bool show();
  // Takes the window off the screen (it stays made), as hideWindow does.
  bool hide() { return hideWindow(windows_, handle_); }

 private:
  Windows& windows_;
  WindowHandle handle_ = NoWindow;
};

// A window that someone else owns, shown for one scope and taken off by its
// handle when the scope ends, however it ends.
class ShownWindow {
 public:
  ShownWindow(Windows& windows, WindowHandle handle)
      : windows_(windows), handle_(handle), shown_(windows.show(handle)) {}
  ~ShownWindow() {
    if (shown_) hideWindow(windows_, handle_);
  }
  ShownWindow(const ShownWindow&) = delete;
  ShownWindow& operator=(const ShownWindow&) = delete;

  bool shown() const { return shown_; }

 private:
  Windows& windows_;
  WindowHandle handle_;
  bool shown_;
};

}  // namespace kit
