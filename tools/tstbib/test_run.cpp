#include "test_run.h"

#include <deque>

#include "config/settings.h"
#include "kit/cp866.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "kit/plain_style.h"
#include "library/library_reader.h"
#include "library/test_load.h"
#include "commands.h"
#include "listing.h"
#include "testing/random_source.h"
#include "testing/run_state.h"
#include "testing/run_test.h"

namespace tstbib {
namespace {

// Where the program puts its run windows: the questions above, the answer
// bar and the progress figures on the rows above the bottom one.
constexpr kit::Rect TestingFrame{2, 2, 79, 21};
constexpr kit::Rect AnswerFrame{2, 22, 70, 24};
constexpr kit::Rect ProgressFrame{71, 22, 79, 24};

struct OutOfAnswers {};
struct AnswerDoesNotFit {
  std::string why;
};

// Gives the run one answer whenever it waits at a question: Home, Right as
// often as needed, Enter. Notes which question each answer went to.
class AnsweringBackend final : public kit::Backend {
 public:
  AnsweringBackend(const std::vector<int>& answers, const library::TestStructure& test,
                   const testrun::RunState& state)
      : answers_(answers), test_(test), state_(state) {}

  void present(const kit::CellBuffer&, const kit::CursorState&) override {}
  std::optional<kit::InputEvent> waitInput(int) override {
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
    const int q = state_.currentQuestion;
    const int count = q >= 1 && q <= test_.questionCount ? test_.question(q).answerCount : 0;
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
  const library::TestStructure& test_;
  const testrun::RunState& state_;
  std::size_t next_ = 0;
  std::deque<kit::KeyWord> keys_;
};

kit::WindowSpec windowAt(kit::Rect frame, const config::Settings& s) {
  kit::WindowSpec spec;
  spec.frame = frame;
  spec.keepContents = true;
  spec.bodyAttr = s.textbodycolor;
  spec.frameAttr = s.framecolor;
  spec.headerAttr = s.headercolor;
  return spec;
}

}  // namespace

RunOutcome takeTest(library::TestStructure& test, const RunRequest& request) {
  RunOutcome out;
  config::Settings settings;
  settings.screenOutput = 0;  // nobody to press Esc in the viewer
  settings.fileOutput = 0;
  if (request.randomQuestions) {
    settings.randomiseQuestions = 1;
    settings.randomCount = static_cast<std::uint16_t>(*request.randomQuestions);
  }
  testrun::RunState state;
  testrun::RandomSource random;
  random.fixedSeed = request.seed.value_or(0);
  AnsweringBackend backend(request.answers, test, state);
  kit::headless::VirtualClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  kit::Kit kit{kit::KitServices{backend, clock, memory, sound}};
  testrun::RunWindows windows;
  {
    const kit::PlainStyle plain(kit.windows);
    kit::WindowSpec testing = windowAt(TestingFrame, settings);
    testing.header = kit::cp866::fromUtf8(" Окно тестирования ");
    kit.windows.create(windows.testing, testing);
    kit.windows.create(windows.answer, windowAt(AnswerFrame, settings));
    kit.windows.create(windows.progress, windowAt(ProgressFrame, settings));
  }
  testrun::RunContext ctx{kit, windows, settings, test, out.lines, state, random, {}, {},
                          [](kit::Screen&) {}};
  try {
    testrun::RunTest(ctx);
    if (backend.used() < request.answers.size()) {
      out.error = "the run ended after " + std::to_string(backend.used()) + " answers of the " +
                  std::to_string(request.answers.size()) + " given";
    }
  } catch (const OutOfAnswers&) {
    out.error = "the run asks for more than the " + std::to_string(request.answers.size()) + " answers given";
  } catch (const AnswerDoesNotFit& e) {
    out.error = e.why;
  }
  for (kit::WindowHandle h : {windows.testing, windows.answer, windows.progress}) {
    while (kit.windows.isShown(h)) kit.windows.hideTop();
    kit.windows.destroy(h);
  }
  out.path = std::move(backend.path);
  out.totals = test.scaleTotals;
  return out;
}

std::optional<std::string> loadTest(std::span<const kit::Byte> file, int number,
                                    library::TestStructure& test) {
  const Listing listing = scanListing(file, "");
  if (!listing.loaded) return "the program does not load this library";
  if (number < 1 || number > listing.table->count) return "the library lists no test " + std::to_string(number);
  // The program's own load, over the bytes in memory; it logs why it refuses.
  CaptureConsole log;
  const auto open = [&](const kit::Text&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(std::vector<kit::Byte>(file.begin(), file.end()));
  };
  if (library::loadTest(*listing.table, static_cast<std::size_t>(number), test, log, open)) return std::nullopt;
  const auto lines = logLines(log.text());
  return lines.empty() ? "the program does not load the test" : lines.back();
}

}  // namespace tstbib
