#include "shell/testing_wiring.h"

#include "shell/app_context.h"
#include "shell/banner.h"
#include "shell/menu_codes.h"
#include "shell/shell_screens.h"
#include "testing/run_test.h"
#include "testing/view_results.h"

namespace shell {

namespace {

void runTest(AppContext& ctx) {
  testrun::RunContext run{ctx.kit,
                          {ctx.windows.testing, ctx.windows.answer, ctx.windows.progress},
                          ctx.settings,
                          ctx.testStructure,
                          ctx.resultLines,
                          ctx.run,
                          ctx.random,
                          ctx.today,
                          bannerLines()[0],
                          pauseForKey};
  testrun::RunTest(run);
}

void viewLastResult(AppContext& ctx) {
  auto& windows = ctx.kit.windows;
  if (!windows.show(ctx.windows.testing)) return;
  testrun::ViewResults(ctx.screen(), ctx.resultLines, ctx.settings.textbodycolor);
  windows.hideTop();
}

}  // namespace

void installTestingCommands(Commands& commands) {
  commands.set(code::RunTest, runTest);
  commands.set(code::ViewResults, viewLastResult);
}

}  // namespace shell
