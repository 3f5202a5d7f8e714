#include "testing/run_windows.h"

namespace testrun {

ShownRunWindows::ShownRunWindows(kit::Kit& kit, const RunWindows& windows)
    : kit_(kit), windows_(windows) {
  for (const kit::WindowHandle h : {windows_.testing, windows_.answer, windows_.progress}) {
    kit_.windows.show(h);
    kit_.screen.clearWindow();
    kit_.screen.cursorHidden();
  }
}

bool ShownRunWindows::ours(kit::WindowHandle h) const {
  return h != kit::NoWindow && (h == windows_.testing || h == windows_.answer || h == windows_.progress);
}

void ShownRunWindows::hide() {
  for (int i = 0; i < 3 && ours(kit_.windows.top()); ++i) kit_.windows.hideTop();
}

}  // namespace testrun
