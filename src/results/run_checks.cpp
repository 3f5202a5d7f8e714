#include "results/run_checks.h"

#include <cstdint>

namespace results {
namespace {

// About a century in hundredths: past that an elapsed time is not one.
constexpr std::int64_t maxElapsedCs = 100LL * 366 * 24 * 3600 * 100;

bool within(std::int64_t v, std::int64_t low, std::int64_t high) { return v >= low && v <= high; }

std::optional<std::string> headerOutOfBounds(const RunHeader& h) {
  if (h.runId.size() != 36) return "run_id";
  if (h.testNumber < 1) return "test_number";
  if (h.randomCount < 0) return "random_count";
  if (h.timeLimitS < 0) return "time_limit_s";
  return std::nullopt;
}

std::optional<std::string> endOutOfBounds(const RunEnd& end) {
  // Totals and bounds are any integer: the record keeps what the run had.
  for (const ScaleTotal& t : end.totals)
    if (!within(t.scale, 1, 5)) return "totals.scale";
  for (const MatchedRange& r : end.ranges) {
    if (!within(r.scale, 1, 5)) return "ranges.scale";
    if (r.range < 1) return "ranges.range";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> fieldOutOfBounds(const RunRecord& run) {
  if (auto field = headerOutOfBounds(run.header)) return field;
  for (const AnswerRecord& a : run.answers) {
    if (a.seq < 1) return "answers.seq";
    if (a.question < 1) return "answers.question";
    if (!within(a.answer, 1, 10)) return "answers.answer";
    if (!within(a.elapsedCs, 0, maxElapsedCs)) return "answers.elapsed_cs";
  }
  return run.end ? endOutOfBounds(*run.end) : std::nullopt;
}

}  // namespace results
