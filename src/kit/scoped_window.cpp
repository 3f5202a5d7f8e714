#include "kit/scoped_window.h"

namespace kit {

ScopedWindow::ScopedWindow(Windows& windows, const WindowSpec& spec) : windows_(windows) {
  if (!windows_.create(handle_, spec)) handle_ = NoWindow;
}

ScopedWindow::~ScopedWindow() {
  hide();
  windows_.destroy(handle_);
}

bool ScopedWindow::show() { return ok() && windows_.show(handle_); }

bool ScopedWindow::hide() {
  if (!ok() || !windows_.isShown(handle_)) return false;
  if (windows_.top() != handle_) windows_.raise(handle_);
  windows_.hideTop();
  return true;
}

}  // namespace kit
