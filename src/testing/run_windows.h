// The three windows of a testing run on the screen for one scope: shown,
// cleared and with the cursor hidden on entry, taken off however the scope
// ends, so the log window is the active window again.
#pragma once

#include "kit/kit.h"

namespace testrun {

// The three windows of a run, made by the shell.
struct RunWindows {
  kit::WindowHandle testing = kit::NoWindow;
  kit::WindowHandle answer = kit::NoWindow;
  kit::WindowHandle progress = kit::NoWindow;
};

class ShownRunWindows {
 public:
  // Testing, answer, progress: the progress window ends on top.
  // Stops at the first window that cannot be shown (one never made).
  ShownRunWindows(kit::Kit& kit, const RunWindows& windows);
  ~ShownRunWindows() { hide(); }
  ShownRunWindows(const ShownRunWindows&) = delete;
  ShownRunWindows& operator=(const ShownRunWindows&) = delete;

  // All three are on the screen.
  bool shown() const { return shown_ == 3; }
  // Takes the windows shown off the screen (once).
  void hide();

 private:
  bool ours(kit::WindowHandle h) const;

  kit::Kit& kit_;
  RunWindows windows_;
  int shown_ = 0;
};

}  // namespace testrun
