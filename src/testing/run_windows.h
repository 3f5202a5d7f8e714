// The three windows of a testing run on the screen for one scope: shown,
// cleared and with the cursor hidden on entry, taken off however the scope
// ends, so the log window is the active window again.
#pragma once

#include "kit/kit.h"
#include "testing/run_test.h"

namespace testrun {

class ShownRunWindows {
 public:
  // Testing, answer, progress: the progress window ends on top.
  ShownRunWindows(kit::Kit& kit, const RunWindows& windows);
  ~ShownRunWindows() { hide(); }
  ShownRunWindows(const ShownRunWindows&) = delete;
  ShownRunWindows& operator=(const ShownRunWindows&) = delete;

  // Takes the three windows off the screen (once).
  void hide();

 private:
  bool ours(kit::WindowHandle h) const;

  kit::Kit& kit_;
  RunWindows windows_;
};

}  // namespace testrun
