#include "shell/shell_windows.h"

#include "kit/cp866.h"

namespace shell {

using namespace kit::literals;

namespace {

kit::WindowSpec textWindow(const config::Settings& s, kit::Rect frame, bool keepContents) {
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

}  // namespace

void makeLogWindow(AppContext& ctx) {
  ctx.kit.windows.create(ctx.windows.log, textWindow(ctx.settings, kit::FullScreen, false));
}

void makeTestingWindows(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  const kit::WindowStyle saved = windows.style;
  windows.style.shadowOn = false;
  windows.style.explodeOn = false;
  windows.style.explodeSound = false;
  kit::WindowSpec testing = textWindow(ctx.settings, {2, 2, 79, 21}, true);
  testing.header = " Окно тестирования "_866;
  windows.create(ctx.windows.testing, testing);
  windows.create(ctx.windows.answer, textWindow(ctx.settings, {2, 22, 70, 24}, true));
  windows.create(ctx.windows.progress, textWindow(ctx.settings, {71, 22, 79, 24}, true));
  windows.style = saved;
}

void dropTestingWindows(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  for (kit::WindowHandle* h : {&ctx.windows.testing, &ctx.windows.answer, &ctx.windows.progress}) {
    windows.destroy(*h);
    *h = kit::NoWindow;
  }
}

}  // namespace shell
