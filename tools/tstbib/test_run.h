// A test taken as the program takes it: the program's own context, test
// load and code 21 over a screen nobody sees, with the answers fed in as the
// keys that choose them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/types.h"
#include "library/test_structure.h"
#include "testing/result_lines.h"

namespace tstbib {

struct RunRequest {
  int test = 1;                        // as the program lists it
  std::vector<int> answers;            // answer numbers, one per question asked
  std::optional<int> randomQuestions;  // a random run of this many questions
  std::optional<std::uint32_t> seed;   // its draws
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
  std::vector<RunStep> path;
  library::ScaleTotals totals{};
  std::vector<MatchedRange> matched;
  testrun::ResultLines lines;  // code page 866
};

RunOutcome takeTest(std::span<const kit::Byte> library, const RunRequest& request);

}  // namespace tstbib
