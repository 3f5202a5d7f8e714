#include "norms.h"

#include <algorithm>
#include <array>

namespace tstres::stats {

int stanine(double percentile) {
  static constexpr std::array<double, 8> bounds{4, 11, 23, 40, 60, 77, 89, 96};
  return 1 + static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), percentile) - bounds.begin());
}

std::vector<NormRow> normTable(std::vector<int> totals, double mean, std::optional<double> sd) {
  std::sort(totals.begin(), totals.end());
  std::vector<NormRow> rows;
  const double n = static_cast<double>(totals.size());
  for (auto first = totals.begin(); first != totals.end();) {
    const auto last = std::upper_bound(first, totals.end(), *first);
    const double below = static_cast<double>(first - totals.begin());
    const double equal = static_cast<double>(last - first);
    NormRow row{*first, static_cast<int>(equal), (below + equal / 2) / n * 100, std::nullopt, 0};
    if (sd && *sd > 0) row.t = 50 + 10 * (row.total - mean) / *sd;
    row.stanine = stanine(row.percentile);
    rows.push_back(row);
    first = last;
  }
  return rows;
}

const NormRow* normRowOf(const std::vector<NormRow>& table, int total) {
  const auto it = std::lower_bound(table.begin(), table.end(), total,
                                   [](const NormRow& r, int t) { return r.total < t; });
  return it != table.end() && it->total == total ? &*it : nullptr;
}

}  // namespace tstres::stats
