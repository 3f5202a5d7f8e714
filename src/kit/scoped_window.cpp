/*
 * Ties a window's life to a scope, and hides windows by handle although only the top one can be
 * hidden directly.
 */
#include "kit/scoped_window.h"

namespace kit {

ScopedWindow::ScopedWindow(Windows& windows, const WindowLayout& layout) : windows_(windows) {
  // ok() tests only the handle, so failure must leave NoWindow.
  if (!windows_.create(handle_, layout)) handle_ = NoWindow;
}

ScopedWindow::~ScopedWindow() {
  hide();
  windows_.destroy(handle_);
}

bool ScopedWindow::show() { return ok() && windows_.show(handle_); }

bool hideWindow(Windows& windows, WindowHandle handle) {
  if (!windows.isShown(handle)) return false;
  if (windows.top() != handle) windows.raise(handle);
  windows.hideTop();
  return true;
}

}  // namespace kit
