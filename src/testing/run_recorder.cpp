/*
 * Builds the start and end records handed to a recorder, and supplies one that ignores them.
 * finishedRun copies totals and lines as they stand, so scoring and BuildResultLines must come
 * first.
 */
#include "testing/run_recorder.h"

namespace testrun {
namespace {

class NoRecorder final : public RunRecorder {
 public:
  void began(const RunBegun&) override {}
  void answered(const AnswerGiven&) override {}
  void ended(const RunFinished&) override {}
};

}  // namespace

RunBegun runBegun(const config::Settings& s, const library::TestStructure& test) {
  return {test.testTitle, s.randomiseQuestions != 0, s.randomiseQuestions ? int{s.randomCount} : 0, int{s.timeLimit}};
}

RunRecorder& noRecorder() {
  // One shared instance, made at the first call, so the reference stays valid after returning.
  static NoRecorder none;
  return none;
}

RunFinished finishedRun(RunEnding ending, const library::TestStructure& test, const ResultLines& lines) {
  RunFinished end{ending, {}, test.scaleTotals, {}, lines};
  for (std::size_t s = 1; s <= library::ScaleCount; ++s) {
    const library::ScaleRecord& scale = test.scale(s);
    // Stored before the skip, so names stay aligned with totals by index.
    end.scaleNames[s - 1] = scale.name;
    // The result shows scale 1 always and any other scale with a name.
    if (s != 1 && scale.name.empty()) continue;
    const std::uint16_t total = test.scaleTotals[s - 1];
    for (std::size_t r = 1; r <= scale.rangeCount; ++r) {
      const library::ScaleRange& range = scale.ranges[r - 1];
      // Overlapping ranges each match: a total of 5 enters both 0..5 and 5..9.
      if (range.contains(total))
        end.ranges.push_back({static_cast<int>(s), static_cast<int>(r), range.low, range.high, range.text});
    }
  }
  return end;
}

}  // namespace testrun
