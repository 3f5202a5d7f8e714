#include "shell/shell_windows.h"

#include "kit/cp866.h"
#include "kit/plain_style.h"

namespace shell {

using namespace kit::literals;

namespace {

// The three windows of a run: the questions above, the answer bar and the
// progress figures side by side on the three rows above the bottom one.
constexpr int BarTop = kit::LastRow - 3;
constexpr kit::Rect TestingFrame{2, 2, kit::LastColumn - 1, BarTop - 1};
constexpr kit::Rect AnswerFrame{2, BarTop, 70, kit::LastRow - 1};
constexpr kit::Rect ProgressFrame{AnswerFrame.x2 + 1, BarTop, kit::LastColumn - 1, kit::LastRow - 1};

kit::WindowLayout textWindow(const config::Settings& s, kit::Rect frame, bool keepContents) {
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

}  // namespace

void makeLogWindow(AppContext& ctx) {
  ctx.kit.windows.create(ctx.windows.log, textWindow(ctx.settings, kit::FullScreen, false));
}

void makeTestingWindows(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  const kit::PlainStyle plain(windows);
  kit::WindowLayout testing = textWindow(ctx.settings, TestingFrame, true);
  testing.header = " Окно тестирования "_866;
  // All three or none: the run refuses to start without them.
  if (windows.create(ctx.windows.testing, testing) &&
      windows.create(ctx.windows.answer, textWindow(ctx.settings, AnswerFrame, true)) &&
      windows.create(ctx.windows.progress, textWindow(ctx.settings, ProgressFrame, true)))
    return;
  dropTestingWindows(ctx);
}

void dropTestingWindows(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  for (kit::WindowHandle* h : {&ctx.windows.testing, &ctx.windows.answer, &ctx.windows.progress}) {
    windows.destroy(*h);
    *h = kit::NoWindow;
  }
}

}  // namespace shell
