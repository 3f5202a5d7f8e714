#include "test_run.h"

#include <deque>

#include "commands.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "library/library_reader.h"
#include "library/test_load.h"
#include "listing.h"
#include "shell/app_context.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"
#include "shell/testing_wiring.h"
#include "files/file_system.h"

namespace tstbib {
namespace {

struct OutOfAnswers {};
struct AnswerDoesNotFit {
  std::string why;
};

// Gives the run one answer whenever it waits at a question: Home, Right as
// often as needed, Enter. Notes which question each answer went to.
class AnsweringBackend final : public kit::Backend {
 public:
  explicit AnsweringBackend(const std::vector<int>& answers) : answers_(answers) {}
  void watch(const library::TestStructure& test, const testrun::RunState& state) {
    test_ = &test;
    state_ = &state;
  }

  void present(const kit::CellBuffer&, const kit::CursorState&) override {}
  // Only a wait without a time limit is the run asking for a key; during a
  // timed wait (a delay) nobody types.
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override {
    if (timeoutMs >= 0 && keys_.empty()) return std::nullopt;
    if (keys_.empty()) nextAnswer();
    const kit::KeyWord k = keys_.front();
    keys_.pop_front();
    return kit::InputEvent{k};
  }
  bool inputPending() override { return false; }
  void beep() override {}
  void sleepMs(int) override {}
  bool hasMouse() const override { return false; }

  std::vector<RunStep> path;
  std::size_t used() const { return next_; }

 private:
  void nextAnswer() {
    if (next_ == answers_.size()) throw OutOfAnswers{};
    const int a = answers_[next_++];
    const int q = state_->currentQuestion;
    const int count = q >= 1 && q <= test_->questionCount ? test_->question(q).answerCount : 0;
    // Answer 0 is Enter on a question without answers, which ends the run.
    if (count == 0 && a == 0) {
      path.push_back({q, 0});
      keys_.push_back(kit::headless::keyByName("Enter"));
      return;
    }
    if (a < 1 || a > count) {
      throw AnswerDoesNotFit{"answer " + std::to_string(next_) + " is " + std::to_string(a) +
                             ", but question " + std::to_string(q) + " has " + std::to_string(count) +
                             " answers"};
    }
    path.push_back({q, a});
    keys_.push_back(kit::headless::keyByName("Home"));
    for (int i = 1; i < a; ++i) keys_.push_back(kit::headless::keyByName("Right"));
    keys_.push_back(kit::headless::keyByName("Enter"));
  }

  const std::vector<int>& answers_;
  const library::TestStructure* test_ = nullptr;
  const testrun::RunState* state_ = nullptr;
  std::size_t next_ = 0;
  std::deque<kit::KeyWord> keys_;
};

// Test `number` of the library in memory, through the program's own load;
// the reason when the program would not load it.
std::optional<std::string> load(std::span<const kit::Byte> file, int number, shell::AppContext& ctx) {
  const Listing listing = scanListing(file, "");
  if (!listing.loaded) return "the program does not load this library";
  if (number < 1 || number > listing.table->count) return "the library lists no test " + std::to_string(number);
  ctx.libraryTable = *listing.table;
  CaptureConsole log;
  const auto open = [&](const files::DiskPath&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(std::vector<kit::Byte>(file.begin(), file.end()));
  };
  if (library::loadTest(ctx.libraryTable, static_cast<std::size_t>(number), ctx.testStructure, log, open))
    return std::nullopt;
  const auto lines = logLines(log.text());
  return lines.empty() ? "the program does not load the test" : lines.back();
}

std::vector<MatchedRange> matchedRanges(const library::TestStructure& test) {
  std::vector<MatchedRange> out;
  for (int s = 1; s <= static_cast<int>(library::ScaleCount); ++s) {
    const library::ScaleRecord& scale = test.scale(s);
    if (s > 1 && scale.name.empty()) continue;  // left out of the result
    for (int r = 1; r <= scale.rangeCount; ++r) {
      const library::ScaleRange& range = scale.ranges[r - 1];
      if (range.contains(test.scaleTotals[s - 1])) out.push_back({s, r, range.low, range.high, range.text});
    }
  }
  return out;
}

}  // namespace

RunOutcome takeTest(std::span<const kit::Byte> library, const RunRequest& request) {
  RunOutcome out;
  AnsweringBackend backend(request.answers);
  kit::headless::VirtualClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  kit::Kit kit{kit::KitServices{backend, clock, memory, sound}};
  const files::RealFileSystem files;
  auto ctx = std::make_unique<shell::AppContext>(kit, files);
  if (auto why = load(library, request.test, *ctx)) {
    out.error = std::move(why);
    return out;
  }
  backend.watch(ctx->testStructure, ctx->run);
  ctx->settings.screenOutput = 0;  // nobody to leave the viewer
  ctx->settings.fileOutput = 0;
  if (request.randomQuestions) {
    ctx->settings.randomiseQuestions = 1;
    ctx->settings.randomCount = static_cast<std::uint16_t>(*request.randomQuestions);
  }
  ctx->random.fixedSeed = request.seed.value_or(0);
  shell::installTestingCommands(ctx->commands);
  shell::makeLogWindow(*ctx);
  shell::makeTestingWindows(*ctx);
  kit.windows.show(ctx->windows.log);
  try {
    ctx->commands.run(shell::code::RunTest, *ctx);
    if (backend.used() < request.answers.size()) {
      out.error = "the run ended after " + std::to_string(backend.used()) + " answers of the " +
                  std::to_string(request.answers.size()) + " given";
    }
  } catch (const OutOfAnswers&) {
    out.error = "the run asks for more than the " + std::to_string(request.answers.size()) + " answers given";
  } catch (const AnswerDoesNotFit& e) {
    out.error = e.why;
  }
  while (kit.windows.top() != kit::NoWindow) kit.windows.hideTop();
  shell::dropTestingWindows(*ctx);
  kit.windows.destroy(ctx->windows.log);
  out.path = std::move(backend.path);
  out.totals = ctx->testStructure.scaleTotals;
  out.matched = matchedRanges(ctx->testStructure);
  out.lines = ctx->resultLines;
  return out;
}

}  // namespace tstbib
