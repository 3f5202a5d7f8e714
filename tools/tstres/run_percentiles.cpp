/*
 * Looks up a run's totals in the norm tables taken from the builder at construction, giving a
 * percentile for each scale that has one.
 */
#include "run_percentiles.h"

namespace tstres {

Percentiles RunPercentiles::of(const results::RunRecord& run) const {
  Percentiles out;
  const auto group = tables_.find(stats::groupOf(run.header));
  if (group == tables_.end() || !run.end) return out;
  for (const auto& t : run.end->totals) {
    const auto table = group->second.find(t.scale);
    if (table == group->second.end() || t.scale < 1 || t.scale > 5) continue;
    // Scales count from 1 and slots from 0, so scale 3 fills out[2].
    if (const auto* row = stats::normRowOf(table->second, t.total)) out[static_cast<std::size_t>(t.scale - 1)] = row->percentile;
  }
  return out;
}

}  // namespace tstres
