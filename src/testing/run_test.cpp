#include "testing/run_test.h"

#include "kit/cp866.h"
#include "kit/rounding.h"
#include "kit/strings.h"
#include "library/test_structure.h"
#include "library/work_buffer.h"
#include "testing/choose_answer.h"
#include "testing/results_file.h"
#include "testing/run_windows.h"
#include "testing/view_results.h"

namespace testrun {

namespace {

using namespace kit::literals;

constexpr int ProgressRow = 23, ProgressColumn = 73;
// "100%" is the widest figure; narrower ones are padded so none leaves a
// character of the one before behind.
constexpr int ProgressWidth = 4;

enum class LoopEnd { Finished, Overtime, Interrupted };

// The work buffer, taken for the run and released however it ends.
class WorkBufferScope {
 public:
  explicit WorkBufferScope(RunState& state) : state_(state) { state_.workBuffer.emplace(); }
  ~WorkBufferScope() { release(); }
  WorkBufferScope(const WorkBufferScope&) = delete;
  WorkBufferScope& operator=(const WorkBufferScope&) = delete;
  void release() { state_.workBuffer.reset(); }

 private:
  RunState& state_;
};

class Run {
 public:
  explicit Run(RunContext& ctx) : ctx_(ctx), screen_(ctx.kit.screen), s_(ctx.settings) {}

  LoopEnd askQuestions() {
    auto& state = ctx_.state;
    while (inTest(state.currentQuestion)) {
      const library::QuestionRecord& q = ctx_.test.question(state.currentQuestion);
      showQuestion(q);
      ctx_.kit.windows.raise(ctx_.windows.answer);
      screen_.clearWindow();
      const kit::Help::Place help(ctx_.kit.help, "answers");
      const kit::Byte a =
          ChooseAnswer(ctx_.kit, q.answerCount, q.answers, {s_.textbodycolor, s_.textselectcolor});
      if (a == Interrupted) return LoopEnd::Interrupted;
      const Hundredths elapsed = elapsedSince(state.startTime, clockOf(ctx_.kit.clock.localTime()));
      const bool late = overTime(elapsed, s_.timeLimit);
      if (a != EndWithoutAnswer) record(q, a, elapsed, !late);
      if (late) {
        overtime();
        return LoopEnd::Overtime;
      }
      if (a != EndWithoutAnswer) score(q, a);
      showProgress();
      state.currentQuestion = a == EndWithoutAnswer ? library::EndOfTest : following(q, a);
      if (!inTest(state.currentQuestion)) {
        screen_.clearWindow();  // the answer window, on top
        break;
      }
    }
    state.currentQuestion = library::EndOfTest;
    return LoopEnd::Finished;
  }

 private:
  // A Next outside the test's questions (351 or any other) ends the run.
  bool inTest(std::uint16_t n) const { return n >= 1 && n <= ctx_.test.questionCount; }

  void showQuestion(const library::QuestionRecord& q) {
    ctx_.kit.windows.raise(ctx_.windows.testing);
    if (s_.clearBeforeQuestion) screen_.clearWindow();
    library::WorkBuffer& work = *ctx_.state.workBuffer;
    work.workCount = 0;
    for (const char c : q.text) library::appendWorkByte(work, static_cast<kit::Byte>(c));
    for (const char c : work.text()) {
      screen_.write(std::string_view(&c, 1));
      if (c == '\r') screen_.write("\r\n");
    }
  }

  // The message and the prompt follow the chosen answer's text on the one-row
  // bar. Where the three would reach its last column the row would wrap and
  // scroll them away, so the bar is cleared first and they start it.
  void overtime() {
    const kit::Text message = "Testing overtime!";
    const int needed = static_cast<int>(message.size()) + ctx_.pausePromptWidth;
    if (screen_.cursorWindowColumn() + needed > screen_.window().width()) screen_.clearWindow();
    screen_.write("\a" + message);
    ctx_.pauseForKey(ctx_.kit);
  }

  void record(const library::QuestionRecord& q, kit::Byte a, Hundredths elapsed, bool scored) {
    ctx_.recorder.answered({ctx_.state.currentQuestion, a, q.answers[a - 1].label, elapsed, scored});
  }

  void score(const library::QuestionRecord& q, kit::Byte a) {
    const kit::Byte scale = q.scaleOf[a - 1];
    // Scale 0 scores nowhere, and so does a number above 5.
    if (scale < 1 || scale > library::ScaleCount) return;
    auto& total = ctx_.test.scaleTotals[scale - 1];
    total = static_cast<std::uint16_t>(total + q.points[a - 1]);
  }

  void showProgress() {
    const auto& state = ctx_.state;
    const int percent = s_.randomiseQuestions
                            ? kit::percent(state.answeredCount, s_.randomCount)
                            : kit::percent(state.currentQuestion, ctx_.test.questionCount);
    screen_.writeAt(kit::padRight(kit::numberToText(percent) + "%", ProgressWidth), ProgressRow,
                    ProgressColumn, s_.textbodycolor);
  }

  std::uint16_t following(const library::QuestionRecord& q, kit::Byte a) {
    if (!s_.randomiseQuestions) return q.next[a - 1];
    auto& state = ctx_.state;
    ++state.answeredCount;
    if (state.answeredCount > s_.randomCount) return library::EndOfTest;
    return drawOtherThan(state.currentQuestion);
  }

  // A question other than the last one; a test of one question asks it again.
  std::uint16_t drawOtherThan(std::uint16_t last) {
    const int count = ctx_.test.questionCount;
    if (count < 2) return last;
    int n;
    do n = ctx_.random.draw(count);
    while (n == last);
    return static_cast<std::uint16_t>(n);
  }

  RunContext& ctx_;
  kit::Screen& screen_;
  const config::Settings& s_;
};

std::uint16_t firstQuestion(RunContext& ctx) {
  if (!ctx.settings.randomiseQuestions) return 1;
  ctx.random.reseed(ctx.kit.clock.localTime());
  if (ctx.test.questionCount == 0) return library::EndOfTest;
  return static_cast<std::uint16_t>(ctx.random.draw(ctx.test.questionCount));
}

void showResult(RunContext& ctx, RunEnding ending) {
  auto& screen = ctx.kit.screen;
  ctx.kit.windows.raise(ctx.windows.testing);
  screen.clearWindow();
  BuildResultLines(ctx.test, ctx.resultLines);
  ctx.recorder.ended(finishedRun(ending, ctx.test, ctx.resultLines));
  if (!ctx.settings.screenOutput) return;
  ctx.kit.windows.raise(ctx.windows.testing);
  const kit::Help::Place help(ctx.kit.help, "viewer");
  ViewResults(ctx.kit, ctx.resultLines, ctx.settings.textbodycolor);
}

void outputToFile(RunContext& ctx) {
  const config::Settings& s = ctx.settings;
  if (!s.screenOutput && !s.fileOutput) {
    ctx.kit.screen.writeLine("Результаты никуда не выведены"_866);
  }
  if (!s.fileOutput) return;
  // A wait for another copy's lock passes through the keyboard's delay, so
  // an end request is answered there too.
  kit::Keyboard& keyboard = ctx.kit.keyboard;
  WriteResultsFile({ctx.kit.screen, s.resultsFileName, s.appendResults != 0, ctx.startDate,
                    ctx.bannerLine, ctx.resultLines, [&keyboard](int ms) { keyboard.delayMs(ms); },
                    files::writeAll, ctx.nameLine});
}

}  // namespace

void RunTest(RunContext& ctx) {
  auto& screen = ctx.kit.screen;
  if (!ctx.test.testLoaded) {
    screen.writeLine("Тест не загружен!"_866);
    return;
  }
  ShownRunWindows windows(ctx.kit, ctx.windows);
  if (!windows.shown()) {
    // Its windows could not be made (no memory when they were rebuilt): the
    // run does not start, and nothing of the last one changes.
    windows.hide();
    screen.writeLine("Out of memory");
    return;
  }
  screen.write(" 0%");
  ctx.state.answeredCount = 1;
  ctx.state.currentQuestion = firstQuestion(ctx);
  WorkBufferScope work(ctx.state);
  ctx.test.scaleTotals = {};
  ctx.state.startTime = clockOf(ctx.kit.clock.localTime());
  ctx.recorder.began(runBegun(ctx.settings, ctx.test));

  const LoopEnd end = Run(ctx).askQuestions();
  if (end == LoopEnd::Interrupted) {
    work.release();
    windows.hide();
    screen.writeLine("Тестирование прервано по инициативе пользователя"_866);
    ctx.recorder.ended({RunEnding::Interrupted, {}, {}, {}, {}});
    return;
  }
  showResult(ctx, end == LoopEnd::Overtime ? RunEnding::TimeLimit : RunEnding::End);
  work.release();
  windows.hide();
  outputToFile(ctx);
}

}  // namespace testrun
