/*
 * Builds the run's three windows as a set: frames derived from the screen's last row and column,
 * colours from the settings. Creation ends either with all three made or with every handle reset
 * to NoWindow.
 */
#include "testing/run_window_layout.h"

#include "kit/cp866.h"
#include "kit/plain_style.h"

namespace testrun {

using namespace kit::literals;

namespace {

// The testing frame ends on the row above BarTop, and the progress frame starts one column past
// the answer frame's 70, so the three touch without overlapping.
constexpr int BarTop = kit::LastRow - 3;
constexpr kit::Rect TestingFrame{2, 2, kit::LastColumn - 1, BarTop - 1};
constexpr kit::Rect AnswerFrame{2, BarTop, 70, kit::LastRow - 1};
constexpr kit::Rect ProgressFrame{AnswerFrame.x2 + 1, BarTop, kit::LastColumn - 1, kit::LastRow - 1};

}  // namespace

kit::WindowLayout textWindowLayout(const config::Settings& s, kit::Rect frame, bool keepContents) {
  kit::WindowLayout layout;
  layout.frame = frame;
  layout.framed = true;
  layout.clearOnShow = false;
  layout.keepContents = keepContents;
  layout.bodyAttr = s.textbodycolor;
  layout.frameAttr = s.framecolor;
  layout.headerAttr = s.headercolor;
  return layout;
}

void makeRunWindows(kit::Windows& windows, const config::Settings& s, RunWindows& made) {
  const kit::PlainStyle plain(windows);
  kit::WindowLayout testing = textWindowLayout(s, TestingFrame, true);
  testing.header = " Окно тестирования "_866;
  // All three or none: a run refuses to start without them.
  if (windows.create(made.testing, testing) &&
      windows.create(made.answer, textWindowLayout(s, AnswerFrame, true)) &&
      windows.create(made.progress, textWindowLayout(s, ProgressFrame, true)))
    return;
  // The && chain stops at the first failure, so destroy is also called here for windows that were
  // never made.
  dropRunWindows(windows, made);
}

void dropRunWindows(kit::Windows& windows, RunWindows& made) {
  for (kit::WindowHandle* h : {&made.testing, &made.answer, &made.progress}) {
    windows.destroy(*h);
    *h = kit::NoWindow;
  }
}

}  // namespace testrun
