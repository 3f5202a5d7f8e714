// What a testing run tells whoever records it: that it began, each answer as
// it is given, and how it ended. Texts are as the run has them (code page
// 866). A recorder never stops or delays the run; with no store the run is
// given one that does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "config/settings.h"
#include "kit/types.h"
#include "library/test_structure.h"
#include "testing/result_lines.h"

namespace testrun {

struct RunBegun {
  kit::Text testTitle;
  bool randomised = false;
  int randomCount = 0;  // questions of a randomised run; 0 otherwise
  int timeLimitS = 0;   // 0: none
};

struct AnswerGiven {
  int question = 0;
  int answer = 0;  // 1..10
  kit::Text label;
  std::int64_t elapsedCs = 0;  // since the run's start time
  bool scored = true;          // false for the answer that came past the limit
};

enum class RunEnding { End, TimeLimit, Interrupted };

// A score range whose text is part of the result.
struct RangeMatched {
  int scale = 0;  // 1..5
  int range = 0;  // 1-based
  int low = 0, high = 0;
  kit::Text text;  // line breaks as CR, as stored in the test
};

struct RunFinished {
  RunEnding ending = RunEnding::End;
  // Empty for an interrupted run.
  std::array<kit::Text, library::ScaleCount> scaleNames{};
  library::ScaleTotals totals{};
  std::vector<RangeMatched> ranges;
  ResultLines resultLines;
};

class RunRecorder {
 public:
  virtual ~RunRecorder() = default;
  virtual void began(const RunBegun& run) = 0;
  virtual void answered(const AnswerGiven& answer) = 0;
  virtual void ended(const RunFinished& end) = 0;
};

// What the run tells of its start, from the settings it runs with: known
// before it starts (--once records the start first).
RunBegun runBegun(const config::Settings& settings, const library::TestStructure& test);

// The recorder of a program without a store.
RunRecorder& noRecorder();

// The end of a run that reached its result: the totals, the ranges that
// made the result (those of the scales the result shows) and its lines.
RunFinished finishedRun(RunEnding ending, const library::TestStructure& test, const ResultLines& lines);

}  // namespace testrun
