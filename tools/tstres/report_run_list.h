// The run lists of the report's tests, newest first, held out of memory
// past a bound: rows are sorted in blocks and written to a scratch file,
// and a test's rows are merged back from the blocks as the page is written.
// A store of any size thus costs the memory of one block.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/scratch_file.h"
#include "results/run_record.h"

namespace tstres::report {

struct RunRow {
  std::string runId;
  results::Timestamp startedAt;
  std::optional<results::Ending> ending;  // none: the run never ended
  std::string respondent, login;
  int randomCount = 0;  // 0: the whole test
  int timeLimitS = 0;   // 0: none
  std::optional<double> durationCs;
  std::vector<std::optional<int>> totals;  // one per shown scale, as TestFigures::scales
  std::string recordedBy = {};  // the role a server says recorded it; empty from a file
};

using TotalsByScale = std::array<std::optional<int>, 5>;  // scale 1..5

class RunList {
 public:
  // Rows are sorted and written out `blockRows` at a time; at `fanIn`
  // blocks, all are merged into one.
  explicit RunList(std::size_t blockRows = 2048, std::size_t fanIn = 128) : blockRows_(blockRows), fanIn_(fanIn) {}
  // `row` without its totals, which are given by scale.
  void add(std::size_t test, RunRow row, const TotalsByScale& totals);
  // Done adding: the last rows are sorted (and written out if any were).
  void seal();
  // The rows of `test` newest first (ties by run id, then in the order
  // added), each with its totals of `scales` (scale numbers).
  void forEach(std::size_t test, const std::vector<int>& scales,
               const std::function<void(const RunRow&)>& each) const;

  struct Entry {
    std::size_t test = 0;
    RunRow row;
    TotalsByScale totals;
  };

 private:
  // Per block, where each test's rows begin in the file and how many.
  using BlockIndex = std::map<std::size_t, std::pair<std::int64_t, std::size_t>>;
  void spill();
  static BlockIndex write(files::ScratchFile& file,
                          const std::function<void(const std::function<void(const Entry&)>&)>& rows);
  void merge(std::size_t test, const std::function<void(const Entry&)>& each) const;

  std::size_t blockRows_, fanIn_;
  std::vector<Entry> pending_;  // sorted once sealed, when no block was written
  std::unique_ptr<files::ScratchFile> file_;
  std::vector<BlockIndex> blocks_;
};

}  // namespace tstres::report
