#include "shell/testing_wiring.h"

#include "kit/scoped_window.h"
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
                          pauseForKey,
                          static_cast<int>(pausePrompt().size())};
  testrun::RunTest(run);
}

void viewLastResult(AppContext& ctx) {
  const kit::ShownWindow testing(ctx.kit.windows, ctx.windows.testing);
  if (!testing.shown()) return;
  testrun::ViewResults(ctx.kit, ctx.resultLines, ctx.settings.textbodycolor);
}

}  // namespace

void installTestingCommands(Commands& commands) {
  commands.set(code::RunTest, runTest);
  commands.set(code::ViewResults, viewLastResult);
}

}  // namespace shell
