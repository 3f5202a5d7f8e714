/*
 * Shows the run's windows in order and counts the successes, so that hiding removes no more than
 * were shown, and only while one of them is on top.
 */
#include "testing/run_windows.h"

namespace testrun {

ShownRunWindows::ShownRunWindows(kit::Kit& kit, const RunWindows& windows)
    : kit_(kit), windows_(windows) {
  for (const kit::WindowHandle h : {windows_.testing, windows_.answer, windows_.progress}) {
    // Clearing without the window would clear the log window instead.
    if (!kit_.windows.show(h)) return;
    ++shown_;
    kit_.screen.clearWindow();
    kit_.screen.cursorHidden();
  }
}

bool ShownRunWindows::ours(kit::WindowHandle h) const {
  return h != kit::NoWindow && (h == windows_.testing || h == windows_.answer || h == windows_.progress);
}

// Once the count reaches 0, a further call, such as the destructor's, does nothing.
void ShownRunWindows::hide() {
  for (; shown_ > 0 && ours(kit_.windows.top()); --shown_) kit_.windows.hideTop();
}

}  // namespace testrun
