/*
 * Takes a test with no person at the keyboard and reports how it went. takeTest loads the test
 * into a RunRig, hands the answers to the backend and starts the run. When the run waits for a
 * key, the backend looks up the current question in the rig and queues the keys for the next
 * answer. An exception thrown inside that wait stops a run early, and takeTest catches it. Totals,
 * lines and state stay in the rig, so the outcome can be gathered even from a run cut short.
 */
#include "test_run.h"

#include <deque>

#include "commands.h"
#include "kit/headless/headless_backend.h"
#include "library/library_reader.h"
#include "library/test_load.h"
#include "listing.h"
#include "run_graph.h"
#include "testing/run_recorder.h"
#include "testing/run_window_layout.h"
#include "testing/screen_front_end.h"

namespace tstbib {
namespace {

struct OutOfAnswers {};
struct AnswerDoesNotFit {
  std::string why;
};

// The last two digits decide first, so that 11 to 13 keep "th": 112 gives 112th, while 22 gives
// 22nd and 101 gives 101st.
std::string ordinal(std::size_t n) {
  const std::size_t tens = n % 100, ones = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string answersOf(int count) { return std::to_string(count) + (count == 1 ? " answer" : " answers"); }

// The program's headless backend, given one answer whenever the run waits
// for a key at a question: Home, Right as often as needed, Enter. Notes
// which question each answer went to. During a timed wait (a delay) nobody
// types.
class AnsweringBackend final : public kit::headless::HeadlessBackend {
 public:
  explicit AnsweringBackend(kit::headless::VirtualClock& clock) : HeadlessBackend(clock) {}
  void answer(const RunRig& rig, std::vector<int> answers) {
    rig_ = &rig;
    answers_ = std::move(answers);
  }

  // A negative timeout is a wait without limit. The keys of an answer are queued together, so
  // while some are left the script is not empty and the base class serves them; only after that is
  // the next answer taken.
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override {
    if (timeoutMs < 0 && scriptEmpty()) nextAnswer();
    return HeadlessBackend::waitInput(timeoutMs);
  }

  std::vector<RunStep> path;
  std::size_t used() const { return next_; }

 private:
  void nextAnswer() {
    const library::TestStructure& test = rig_->test();
    const int q = rig_->state().currentQuestion;
    // Past the last question the wait is the result viewer's: the run has
    // ended, and an answer left over is the caller's mistake, not a key.
    if (next_ == answers_.size() || q < 1 || q > test.questionCount) throw OutOfAnswers{};
    // The index moves on before the checks, so next_ is already the one-based position that the
    // message below needs, and used() also counts an answer that did not fit.
    const int a = answers_[next_++];
    const int count = q >= 1 && q <= test.questionCount ? test.question(q).answerCount : 0;
    // Answer 0 is Enter on a question without answers, which ends the run.
    if (count == 0 && a == 0) {
      path.push_back({q, 0});
      key(kit::headless::keyByName("Enter"));
      return;
    }
    if (a < 1 || a > count) {
      throw AnswerDoesNotFit{"the " + ordinal(next_) + " answer given, " + std::to_string(a) +
                             ", is not an answer of question " + std::to_string(q) + ", which has " +
                             (count == 0 ? "no answers (give 0 for Enter there)" : answersOf(count))};
    }
    path.push_back({q, a});
    // Home comes first so that the number of Rights does not depend on where the cursor stood:
    // answer 3 is Home, Right, Right, Enter.
    key(kit::headless::keyByName("Home"));
    for (int i = 1; i < a; ++i) key(kit::headless::keyByName("Right"));
    key(kit::headless::keyByName("Enter"));
  }

  std::vector<int> answers_;
  const RunRig* rig_ = nullptr;
  std::size_t next_ = 0;
};

// The answers of a shortest ordered run from question 1 to `target`.
std::optional<std::vector<int>> pathTo(const library::TestStructure& test, int target) {
  const RunGraph graph(test);
  // Indexed by question, with slot 0 unused. An entry holds the question it was first reached from
  // and the answer chosen there; -1 marks a question not reached yet.
  std::vector<std::pair<int, int>> from(test.questionCount + 1, {-1, 0});  // question, answer
  std::deque<int> queue{1};
  from[1] = {0, 0};
  while (!queue.empty()) {
    const int q = queue.front();
    queue.pop_front();
    for (const Branch& b : graph.branches(q)) {
      // A target of 0 or less is no question to go on to. Breadth-first order makes the first
      // arrival a shortest one, so later arrivals are dropped, which also ends loops.
      if (b.to <= 0 || from[b.to].first >= 0) continue;
      from[b.to] = {q, b.answer};
      queue.push_back(b.to);
    }
  }
  if (target < 1 || target > test.questionCount || from[target].first < 0) return std::nullopt;
  std::vector<int> answers;
  // Walks back from the target, putting each answer in front: if answer 2 of question 1 leads to 4
  // and answer 1 of 4 leads to 7, target 7 gives {2, 1}. Target 1 gives an empty list.
  for (int q = target; q != 1; q = from[q].first) answers.insert(answers.begin(), from[q].second);
  return answers;
}

// Reads the totals the run left in the test, so it belongs after the run. A total inside several
// overlapping ranges yields an entry for each.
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

// Given draws must be a run the program can draw: questions of the test,
// none twice in a row unless the test has only one.
std::optional<std::string> drawsFault(const std::vector<int>& draws, int count) {
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (draws[i] < 1 || draws[i] > count)
      return "the " + ordinal(i + 1) + " question given, " + std::to_string(draws[i]) + ", is not a question of the test, which has " +
             std::to_string(count) + (count == 1 ? " question" : " questions");
    if (i > 0 && draws[i] == draws[i - 1] && count > 1)
      return "the " + ordinal(i + 1) + " question given, " + std::to_string(draws[i]) +
             ", repeats the one before; a random run never asks a question twice in a row";
  }
  return std::nullopt;
}

}  // namespace

RunRig::RunRig(kit::Kit& kit) : kit_(kit), test_(std::make_unique<library::TestStructure>()) {
  settings.screenOutput = 0;  // nobody to leave the viewer
  settings.fileOutput = 0;
  random_.fixedSeed = 0;
  kit_.windows.create(log_, testrun::textWindowLayout(settings, kit::FullScreen, false));
  testrun::makeRunWindows(kit_.windows, settings, windows_);
  kit_.screen.setCurrentAttr(settings.textbodycolor);
  kit_.windows.show(log_);
  kit_.screen.clearWindow();
}

// A run cut short by an exception may leave its windows shown, so all are hidden from the top down
// before any is destroyed.
RunRig::~RunRig() {
  while (kit_.windows.top() != kit::NoWindow) kit_.windows.hideTop();
  testrun::dropRunWindows(kit_.windows, windows_);
  kit_.windows.destroy(log_);
}

std::optional<std::string> RunRig::load(std::span<const kit::Byte> file, int number) {
  const Listing listing = scanListing(file, "");
  if (!listing.loaded) return "the program does not load this library";
  if (number < 1 || number > listing.table->count) return "the library lists no test " + std::to_string(number);
  CaptureConsole log;
  // The loader asks for a reader by path; the path is ignored here, and each call gets its own
  // copy of the bytes in memory.
  const auto open = [&](const files::DiskPath&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(std::vector<kit::Byte>(file.begin(), file.end()));
  };
  if (library::loadTest(*listing.table, static_cast<std::size_t>(number), *test_, log, open)) return std::nullopt;
  const auto lines = logLines(log.text());
  return lines.empty() ? "the program does not load the test" : "the program does not load the test; its message: \"" + lines.back() + "\"";
}

void RunRig::randomise(int count, std::uint32_t seed, const std::vector<int>& draws) {
  settings.randomiseQuestions = 1;
  settings.randomCount = static_cast<std::uint16_t>(count);
  random_.fixedSeed = seed;
  random_.forcedDraws.assign(draws.begin(), draws.end());
}

void RunRig::run() {
  // The time limit is off in the defaults, so the overtime pause never comes;
  // a tried run is recorded nowhere.
  testrun::ScreenFrontEnd screen({kit_, windows_, settings, [](kit::Kit&) {}, 0});
  testrun::RunContext ctx{kit_,   screen, settings, *test_, lines_, state_, random_, kit_.clock.localTime(),
                          {},     testrun::noRecorder()};
  testrun::RunTest(ctx);
}

RunOutcome takeTest(std::span<const kit::Byte> library, const RunRequest& request) {
  RunOutcome out;
  // Declaration order matters: the kit is built from these services and the rig refers to the kit,
  // so the rig must be destroyed first, while its destructor can still use the windows.
  kit::headless::VirtualClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  AnsweringBackend backend(clock);
  kit::Kit kit{kit::KitServices{backend, clock, memory, sound}};
  RunRig rig(kit);
  if (auto why = rig.load(library, request.test)) {
    out.error = std::move(why);
    return out;
  }
  const library::TestStructure& test = rig.test();
  std::vector<int> answers = request.answers;
  if (request.stopAt) {
    const int q = *request.stopAt;
    const auto path = pathTo(test, q);
    if (!path) {
      out.error = q >= 1 && q <= test.questionCount ? "no path reaches question " + std::to_string(q)
                                                    : "the test has no question " + std::to_string(q);
      return out;
    }
    answers = *path;
  }
  if (!request.questions.empty()) {
    if (auto why = drawsFault(request.questions, test.questionCount)) {
      out.error = std::move(why);
      return out;
    }
  }
  out.random = request.randomQuestions.has_value();
  if (out.random) {
    // A seed is reported only when it decided the draws; one left out is run, and reported, as 0.
    if (request.questions.empty()) out.seed = request.seed.value_or(0);
    rig.randomise(*request.randomQuestions, request.seed.value_or(0), request.questions);
  }
  rig.settings.screenOutput = request.showResult ? 1 : 0;
  const std::size_t given = answers.size();
  backend.answer(rig, std::move(answers));
  const bool preview = request.stopAt || request.stopWhenOut;
  try {
    rig.run();
    // A normal return means no wait went unanswered, so it is an error if answers remain or if a
    // preview found no wait to stop at. With 3 of 5 used, the message says "after 3 answers of the
    // 5 given".
    if (backend.used() < given) {
      out.error = "the run ended after " + answersOf(static_cast<int>(backend.used())) + " of the " +
                  std::to_string(given) + " given";
    } else if (preview) {
      out.error = "the run ended without waiting for a key";
    }
  } catch (const OutOfAnswers&) {
    out.waitingAt = rig.state().currentQuestion;
    out.screen = backend.dump();
    // Outside the test's question numbers the wait is the result viewer's. Running out of answers
    // is a success only in a preview, and with showResult set only at the result.
    const bool atResult = out.waitingAt < 1 || out.waitingAt > test.questionCount;
    if (backend.used() < given)
      out.error = "the run ended after " + answersOf(static_cast<int>(backend.used())) + " of the " +
                  std::to_string(given) + " given";
    else if (!preview || (request.showResult && !atResult))
      out.error = "the run asks for more than the " + answersOf(static_cast<int>(given)) + " given";
  } catch (const AnswerDoesNotFit& e) {
    out.error = e.why;
  }
  out.title = test.testTitle;
  for (int s = 1; s <= static_cast<int>(library::ScaleCount); ++s) {
    if (s == 1 || !test.scale(s).name.empty()) out.scaleNames.emplace_back(s, test.scale(s).name);
  }
  out.path = std::move(backend.path);
  out.totals = test.scaleTotals;
  out.matched = matchedRanges(test);
  out.lines = rig.resultLines();
  // Compares the questions answered with the draws given, and keeps an earlier error: draws {4, 2}
  // and a path of 4, 3 report question 3 where 2 was given.
  if (!out.error && !request.questions.empty()) {
    for (std::size_t i = 0; i < out.path.size(); ++i) {
      if (out.path[i].question != request.questions[i]) {
        out.error = "the run asked question " + std::to_string(out.path[i].question) + " where question " +
                    std::to_string(request.questions[i]) + " was given";
        break;
      }
    }
  }
  return out;
}

}  // namespace tstbib
