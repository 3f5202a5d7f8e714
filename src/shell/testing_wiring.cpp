/*
 * Connects the testing run to the shell's windows, settings and results store. Events of a run
 * pass through EndingWatch, which notes the ending, to the store's recorder or to one that records
 * nothing. After the run the store is given time to finish, and a failure is reported in the log.
 * The menu commands and take mode share runLoadedTest, so a change there affects both.
 */
#include "shell/testing_wiring.h"

#include <optional>

#include "kit/cp866.h"
#include "kit/scoped_window.h"
#include "results/local_time.h"
#include "shell/app_context.h"
#include "shell/banner.h"
#include "shell/menu_codes.h"
#include "shell/shell_screens.h"
#include "testing/run_test.h"
#include "testing/screen_front_end.h"
#include "testing/view_results.h"

namespace shell {

namespace {

using namespace kit::literals;

// Passes every event on and keeps how the run ended.
class EndingWatch final : public testrun::RunRecorder {
 public:
  explicit EndingWatch(testrun::RunRecorder& next) : next_(next) {}
  void began(const testrun::RunBegun& run) override { next_.began(run); }
  void answered(const testrun::AnswerGiven& answer) override { next_.answered(answer); }
  // The ending is noted before the event is passed on, so it is kept even if the next recorder
  // throws. It stays empty when this event never comes.
  void ended(const testrun::RunFinished& end) override {
    ending = end.ending;
    next_.ended(end);
  }
  std::optional<testrun::RunEnding> ending;

 private:
  testrun::RunRecorder& next_;
};

// The menu's run has no name line and no start recorded beforehand, and leaves fileAtResult false.
void runTest(AppContext& ctx) { runLoadedTest(ctx, {}); }

// Borrows the testing window for as long as the viewer is open, and does nothing if that window
// cannot be shown.
void viewLastResult(AppContext& ctx) {
  const kit::ShownWindow testing(ctx.kit.windows, ctx.windows.testing);
  if (!testing.shown()) return;
  const kit::Help::Place help(ctx.kit.help, "viewer");
  testrun::ViewResults(ctx.kit, ctx.resultLines, ctx.settings.textbodycolor);
}

}  // namespace

RunOutcome runLoadedTest(AppContext& ctx, const kit::Text& nameLine, std::optional<BegunRun> begun,
                         bool fileAtResult) {
  std::optional<StoreRecorder> store;
  // Declared before the watch, which holds a reference to it, and so destroyed after it.
  if (ctx.results.target) store.emplace(ctx.results, ctx.loadedTest, results::localNow, std::move(begun));
  EndingWatch watch(store ? static_cast<testrun::RunRecorder&>(*store) : testrun::noRecorder());
  testrun::ScreenFrontEnd screen({ctx.kit,
                                  {ctx.windows.testing, ctx.windows.answer, ctx.windows.progress},
                                  ctx.settings,
                                  pauseForKey,
                                  static_cast<int>(pausePrompt().size())});
  // The plain front end takes the place of the screen one when ctx.plain is set; the screen front
  // end is built in either case.
  testrun::RunContext run{ctx.kit,
                          ctx.plain != nullptr ? static_cast<testrun::RunFrontEnd&>(*ctx.plain) : screen,
                          ctx.settings,
                          ctx.testStructure,
                          ctx.resultLines,
                          ctx.run,
                          ctx.random,
                          ctx.today,
                          bannerLines()[0],
                          watch,
                          nameLine,
                          fileAtResult};
  testrun::RunTest(run);
  // Having no store named is not a failure, so notRecorded stays false.
  if (!store) return {watch.ending, false};
  // The wait for the store answers an end request (it throws; the run is
  // then kept in the spool) and keeps the keys typed meanwhile.
  const auto reason = store->finish([&kit = ctx.kit](int ms) {
    const bool checking = kit.keyboard.breakCheck();
    kit.keyboard.setBreakCheck(false);
    kit.keyboard.delayMs(ms);
    kit.keyboard.setBreakCheck(checking);
  });
  // A reason is present just when recording failed. It arrives in UTF-8 and is converted for the
  // log.
  if (reason) {
    ctx.log().writeLine("Результат не записан в базу данных: "_866 + kit::cp866::fromUtf8(*reason));
    // Its own line: with the reason it would not fit the log's width.
    ctx.log().writeLine(store->keptLocally() ? "Результат сохранён локально и будет отправлен позже"_866
                                             : "Результат не сохранён и локально"_866);
  }
  return {watch.ending, reason.has_value()};
}

void installTestingCommands(Commands& commands) {
  commands.set(code::RunTest, runTest);
  commands.set(code::ViewResults, viewLastResult);
}

}  // namespace shell
