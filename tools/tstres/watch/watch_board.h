// What the teacher's screen knows of the runs it follows: each run as the
// store last gave it, the counts, the order the teacher chose, and each
// run's line as figures for a moment. No screen and no store here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results/run_record.h"

namespace tstres::watch {

enum class Order { ByName, ByStart, ByState };
Order nextOrder(Order o);

struct Counts {
  int started = 0;
  int inProgress = 0;
  int done = 0;         // ended `end` or `time_limit`
  int interrupted = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

// One run's line at a moment; times in hundredths of a second.
struct RunLine {
  std::string runId;
  std::string name;          // the respondent, else the login (UTF-8)
  std::string test;          // UTF-8
  results::Timestamp started;
  int question = 0;          // of the last answer; 0 before the first
  int answers = 0;
  std::int64_t elapsedCs = 0;             // to now, or to the end
  std::optional<std::int64_t> leftCs;     // under a time limit, while in progress
  std::optional<std::int64_t> quietCs;    // since the last answer (or the start), while in progress
  std::optional<results::Ending> ending;
  bool stuck = false;                     // in progress and quiet past the threshold
};

class Board {
 public:
  explicit Board(std::int64_t stuckAfterCs) : stuckAfterCs_(stuckAfterCs) {}

  // A run as the store gives it now; replaces what was known of it.
  void update(const results::RunRecord& run);
  const results::RunRecord* find(const std::string& runId) const;
  Counts counts() const;
  // The lines in the given order at the moment nowCs (unix hundredths).
  std::vector<RunLine> lines(Order order, std::int64_t nowCs) const;
  bool empty() const { return runs_.empty(); }

 private:
  RunLine lineOf(const results::RunRecord& run, std::int64_t nowCs) const;
  std::int64_t stuckAfterCs_;
  std::map<std::string, results::RunRecord> runs_;
};

}  // namespace tstres::watch
