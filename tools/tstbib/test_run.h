// A test taken as the program takes it: the program's own RunTest over a
// screen nobody sees, with the answers fed in as the keys that choose them.
#pragma once

#include <array>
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
  std::vector<int> answers;            // answer numbers, one per question asked
  std::optional<int> randomQuestions;  // a random run of this many questions
  std::optional<std::uint32_t> seed;   // its draws
};

struct RunStep {
  int question = 0;
  int answer = 0;
};

struct RunOutcome {
  std::optional<std::string> error;  // the answers do not fit the run
  std::vector<RunStep> path;
  library::ScaleTotals totals{};
  testrun::ResultLines lines;  // code page 866
};

// `test` must be built; its totals are overwritten by the run.
RunOutcome takeTest(library::TestStructure& test, const RunRequest& request);

// Builds listed test `number` of a library; nullopt with `error` set when
// the program would not load it.
std::optional<std::string> loadTest(std::span<const kit::Byte> file, int number,
                                    library::TestStructure& test);

}  // namespace tstbib
