#include "testing/run_test.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/rounding.h"
#include "kit/strings.h"
#include "library/test_structure.h"
#include "library/work_buffer.h"
#include "testing/choose_answer.h"
#include "testing/results_file.h"

namespace testrun {

namespace {

using namespace kit::literals;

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
  explicit Run(RunContext& ctx) : ctx_(ctx), front_(ctx.frontEnd), s_(ctx.settings) {}

  LoopEnd askQuestions() {
    auto& state = ctx_.state;
    while (inTest(state.currentQuestion)) {
      const library::QuestionRecord& q = ctx_.test.question(state.currentQuestion);
      const kit::Byte a = front_.ask(q, copied(q), now());
      if (a == Interrupted) return LoopEnd::Interrupted;
      const Hundredths elapsed = now();
      const bool late = overTime(elapsed, s_.timeLimit);
      if (a != EndWithoutAnswer) record(q, a, elapsed, !late);
      if (late) {
        front_.overtime();
        return LoopEnd::Overtime;
      }
      if (a != EndWithoutAnswer) score(q, a);
      showProgress();
      state.currentQuestion = a == EndWithoutAnswer ? library::EndOfTest : following(q, a);
      if (!inTest(state.currentQuestion)) {
        front_.questionsDone();
        break;
      }
    }
    state.currentQuestion = library::EndOfTest;
    return LoopEnd::Finished;
  }

 private:
  // A Next outside the test's questions (351 or any other) ends the run.
  bool inTest(std::uint16_t n) const { return n >= 1 && n <= ctx_.test.questionCount; }

  Hundredths now() const { return elapsedSince(ctx_.state.startTime, clockOf(ctx_.kit.clock.localTime())); }

  // Every question text passes through the work buffer on its way out.
  kit::Text copied(const library::QuestionRecord& q) {
    library::WorkBuffer& work = *ctx_.state.workBuffer;
    work.workCount = 0;
    for (const char c : q.text) library::appendWorkByte(work, static_cast<kit::Byte>(c));
    return work.text();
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
    front_.progress(percent);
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
  RunFrontEnd& front_;
  const config::Settings& s_;
};

std::uint16_t firstQuestion(RunContext& ctx) {
  if (!ctx.settings.randomiseQuestions) return 1;
  ctx.random.reseed(ctx.kit.clock.localTime());
  if (ctx.test.questionCount == 0) return library::EndOfTest;
  return static_cast<std::uint16_t>(ctx.random.draw(ctx.test.questionCount));
}

// The results file written before its place in the run (take mode at the
// result, or an end request while the result is on the screen): its
// messages are held, as the log is covered by the run's windows then.
class HeldMessages final : public kit::Console {
 public:
  void write(std::string_view text) override { bytes += text; }
  std::string bytes;
};

// `pause`: how a wait for another copy's lock passes.
void writeResultsFile(RunContext& ctx, kit::Console& log, std::function<void(int)> pause) {
  const config::Settings& s = ctx.settings;
  WriteResultsFile({log, s.resultsFileName, s.appendResults != 0, ctx.startDate, ctx.bannerLine, ctx.resultLines,
                    std::move(pause), files::writeAll, ctx.nameLine});
}

// The result built, then shown. A finished result is never lost to the way
// the program ends: when the viewer is left other than by Esc (a hangup, an
// end signal, the small terminal's way out), the file is written first.
void showResult(RunContext& ctx, RunEnding ending, std::optional<HeldMessages>& early) {
  ctx.frontEnd.resultComing();
  BuildResultLines(ctx.test, ctx.resultLines);
  ctx.recorder.ended(finishedRun(ending, ctx.test, ctx.resultLines));
  ctx.state.reachedResult = true;
  const bool file = ctx.settings.fileOutput != 0;
  // A wait for another copy's lock passes through the keyboard's delay, so
  // an end request is answered there too.
  kit::Keyboard& keyboard = ctx.kit.keyboard;
  if (file && ctx.fileAtResult) writeResultsFile(ctx, early.emplace(), [&keyboard](int ms) { keyboard.delayMs(ms); });
  if (!ctx.settings.screenOutput) return;
  try {
    ctx.frontEnd.showResult(ctx.resultLines);
  } catch (const kit::RunTimeError&) {
    throw;
  } catch (...) {
    if (file && !early) {
      try {
        writeResultsFile(ctx, early.emplace(), {});  // a plain sleep: the program is ending
      } catch (...) {
        // The end that is under way wins; a file that cannot be written is lost either way.
      }
    }
    throw;
  }
}

void outputToFile(RunContext& ctx, const std::optional<HeldMessages>& early) {
  const config::Settings& s = ctx.settings;
  if (!s.screenOutput && !s.fileOutput) {
    ctx.frontEnd.log().writeLine("Результаты никуда не выведены"_866);
  }
  if (!s.fileOutput) return;
  if (early) return ctx.frontEnd.log().write(early->bytes);
  kit::Keyboard& keyboard = ctx.kit.keyboard;
  writeResultsFile(ctx, ctx.frontEnd.log(), [&keyboard](int ms) { keyboard.delayMs(ms); });
}

}  // namespace

void RunTest(RunContext& ctx) {
  kit::Console& log = ctx.frontEnd.log();
  if (!ctx.test.testLoaded) {
    log.writeLine("Тест не загружен!"_866);
    return;
  }
  const RunBegun begun = runBegun(ctx.settings, ctx.test);
  if (!ctx.frontEnd.open(begun)) {
    // The run does not start, and nothing of the last one changes.
    log.writeLine("Out of memory");
    return;
  }
  ctx.state.answeredCount = 1;
  ctx.state.currentQuestion = firstQuestion(ctx);
  WorkBufferScope work(ctx.state);
  ctx.test.scaleTotals = {};
  ctx.state.startTime = clockOf(ctx.kit.clock.localTime());
  ctx.state.reachedResult = false;
  ctx.recorder.began(begun);

  const LoopEnd end = Run(ctx).askQuestions();
  if (end == LoopEnd::Interrupted) {
    work.release();
    ctx.frontEnd.close();
    log.writeLine("Тестирование прервано по инициативе пользователя"_866);
    ctx.recorder.ended({RunEnding::Interrupted, {}, {}, {}, {}});
    return;
  }
  std::optional<HeldMessages> early;
  showResult(ctx, end == LoopEnd::Overtime ? RunEnding::TimeLimit : RunEnding::End, early);
  work.release();
  ctx.frontEnd.close();
  outputToFile(ctx, early);
}

}  // namespace testrun
