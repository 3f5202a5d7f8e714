#include "testing/run_window_layout.h"

#include "kit/cp866.h"
#include "kit/plain_style.h"

namespace testrun {

using namespace kit::literals;

namespace {

constexpr int BarTop = kit::LastRow - 3;
constexpr kit::Rect TestingFrame{2, 2, kit::LastColumn - 1, BarTop - 1};
constexpr kit::Rect AnswerFrame{2, BarTop, 70, kit::LastRow - 1};
constexpr kit::Rect ProgressFrame{AnswerFrame.x2 + 1, BarTop, kit::LastColumn - 1, kit::LastRow - 1};

}  // namespace

kit::WindowSpec textWindowSpec(const config::Settings& s, kit::Rect frame, bool keepContents) {
  kit::WindowSpec spec;
  spec.frame = frame;
  spec.framed = true;
  spec.clearOnShow = false;
  spec.keepContents = keepContents;
  spec.bodyAttr = s.textbodycolor;
  spec.frameAttr = s.framecolor;
  spec.headerAttr = s.headercolor;
  return spec;
}

void makeRunWindows(kit::Windows& windows, const config::Settings& s, RunWindows& made) {
  const kit::PlainStyle plain(windows);
  kit::WindowSpec testing = textWindowSpec(s, TestingFrame, true);
  testing.header = " Окно тестирования "_866;
  windows.create(made.testing, testing);
  windows.create(made.answer, textWindowSpec(s, AnswerFrame, true));
  windows.create(made.progress, textWindowSpec(s, ProgressFrame, true));
}

void dropRunWindows(kit::Windows& windows, RunWindows& made) {
  for (kit::WindowHandle* h : {&made.testing, &made.answer, &made.progress}) {
    windows.destroy(*h);
    *h = kit::NoWindow;
  }
}

}  // namespace testrun
