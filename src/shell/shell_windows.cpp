/*
 * Makes and destroys the log window and the three testing windows through the window manager in
 * ctx.kit, with the handles kept in ctx.windows. The testing handles go to testrun as one
 * RunWindows value.
 */
#include "shell/shell_windows.h"

#include "testing/run_window_layout.h"

namespace shell {

namespace {

testrun::RunWindows runWindows(const ShellWindows& w) { return {w.testing, w.answer, w.progress}; }

}  // namespace

void makeLogWindow(AppContext& ctx) {
  ctx.kit.windows.create(ctx.windows.log, testrun::textWindowLayout(ctx.settings, kit::FullScreen, false));
}

void makeTestingWindows(AppContext& ctx) {
  testrun::RunWindows made = runWindows(ctx.windows);
  testrun::makeRunWindows(ctx.kit.windows, ctx.settings, made);
  // made is a copy: without this the new handles would be lost.
  ctx.windows.testing = made.testing;
  ctx.windows.answer = made.answer;
  ctx.windows.progress = made.progress;
}

void dropTestingWindows(AppContext& ctx) {
  testrun::RunWindows made = runWindows(ctx.windows);
  testrun::dropRunWindows(ctx.kit.windows, made);
  ctx.windows.testing = made.testing;
  ctx.windows.answer = made.answer;
  ctx.windows.progress = made.progress;
}

}  // namespace shell
