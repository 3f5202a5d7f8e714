// A test taken as the program takes it: the program's scan and test load,
// and the testing run itself with its own context and windows, over a
// screen nobody sees, with the answers fed in as the keys that choose them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/settings.h"
#include "kit/kit.h"
#include "kit/types.h"
#include "library/test_structure.h"
#include "testing/random_source.h"
#include "testing/result_lines.h"
#include "testing/run_state.h"
#include "testing/run_test.h"
#include "testing/run_windows.h"

namespace tstbib {

struct RunRequest {
  int test = 1;                        // as the program lists it
  std::vector<int> answers;            // answer numbers, one per question asked
  std::optional<int> randomQuestions;  // a random run of this many questions
  std::optional<std::uint32_t> seed;   // its draws
  std::vector<int> questions;          // or the questions it draws, given
  // For a preview: stop at the key wait where the answers run out and keep
  // the screen; or reach question `stopAt` by a shortest path and stop there.
  bool stopWhenOut = false;
  std::optional<int> stopAt;
  bool showResult = false;  // screen output on: the result viewer waits for a key
};

struct RunStep {
  int question = 0;
  int answer = 0;
};

// A range the total of a scale that takes part in the result falls in.
struct MatchedRange {
  int scale = 0, range = 0;
  std::uint16_t low = 0, high = 0;
  kit::Text text;
};

struct RunOutcome {
  std::optional<std::string> error;  // not loaded, or the answers do not fit the run
  kit::Text title;
  std::vector<std::pair<int, kit::Text>> scaleNames;  // the scales that take part
  std::vector<RunStep> path;
  library::ScaleTotals totals{};
  std::vector<MatchedRange> matched;
  testrun::ResultLines lines;  // code page 866
  bool random = false;
  std::optional<std::uint32_t> seed;  // a random run's seed; none when the draws were given
  // A preview: the 25 rows of the screen (UTF-8) at the key wait where it
  // stopped, and the question it waited at (351 at the result).
  std::optional<std::string> screen;
  int waitingAt = 0;
};

RunOutcome takeTest(std::span<const kit::Byte> library, const RunRequest& request);

// What a run works with, owned for one run of one test over a given kit:
// the program's defaults with file output off, the log window under the
// run's three windows, as the program shows them.
class RunRig {
 public:
  explicit RunRig(kit::Kit& kit);
  ~RunRig();
  RunRig(const RunRig&) = delete;
  RunRig& operator=(const RunRig&) = delete;

  // Test `number` of the library through the program's scan and load; the
  // reason when the program would not load it.
  std::optional<std::string> load(std::span<const kit::Byte> file, int number);
  // A random run: of `count` questions, drawn with `seed` or given in order.
  void randomise(int count, std::uint32_t seed, const std::vector<int>& draws);
  // The testing run, as code 21 starts it.
  void run();

  config::Settings settings;
  const library::TestStructure& test() const { return *test_; }
  const testrun::RunState& state() const { return state_; }
  const testrun::ResultLines& resultLines() const { return lines_; }

 private:
  kit::Kit& kit_;
  std::unique_ptr<library::TestStructure> test_;
  testrun::ResultLines lines_;
  testrun::RunState state_;
  testrun::RandomSource random_;
  testrun::RunWindows windows_;
  kit::WindowHandle log_ = kit::NoWindow;
};

}  // namespace tstbib
