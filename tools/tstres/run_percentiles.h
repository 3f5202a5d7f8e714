// Each run's percentile rank on each shown scale within its group (the
// filtered runs of its test, random runs apart), for export --norms.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "item_stats.h"

namespace tstres {

using Percentiles = std::array<std::optional<double>, 5>;  // scale 1..5

class RunPercentiles {
 public:
  explicit RunPercentiles(const stats::StatsBuilder& builder) : tables_(builder.normTables()) {}
  // Nothing for a scale not shown or a run without totals.
  Percentiles of(const results::RunRecord& run) const;

 private:
  std::map<stats::GroupKey, std::map<int, std::vector<stats::NormRow>>> tables_;
};

}  // namespace tstres
