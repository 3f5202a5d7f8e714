/*
 * Turns a group's totals into norm rows and looks rows up again. A list of totals is first reduced
 * to counts per total, and one ascending pass over that map builds the table. The map's order
 * gives both the running count of lower runs and the sorted rows that the binary search in
 * normRowOf depends on.
 */
#include "norms.h"

#include <algorithm>
#include <array>

namespace tstres::stats {

int stanine(double percentile) {
  static constexpr std::array<double, 8> bounds{4, 11, 23, 40, 60, 77, 89, 96};
  // Counts the bounds at or below the percentile, so 4 gives 2 and 96 gives 9.
  return 1 + static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), percentile) - bounds.begin());
}

std::vector<NormRow> normTable(std::vector<int> totals, double mean, std::optional<double> sd) {
  std::map<int, std::int64_t> counts;
  for (const int t : totals) ++counts[t];
  return normTable(counts, mean, sd);
}

std::vector<NormRow> normTable(const std::map<int, std::int64_t>& totals, double mean, std::optional<double> sd) {
  std::int64_t runs = 0;
  for (const auto& [total, count] : totals) runs += count;
  std::vector<NormRow> rows;
  const double n = static_cast<double>(runs);
  std::int64_t below = 0;
  for (const auto& [total, count] : totals) {
    const double equal = static_cast<double>(count);
    // With totals 10, 12, 12, 15 the percentiles are 12.5, 50 and 87.5, hence stanines 3, 5 and 7.
    NormRow row{total, static_cast<int>(count), (static_cast<double>(below) + equal / 2) / n * 100, std::nullopt, 0};
    if (sd && *sd > 0) row.t = 50 + 10 * (row.total - mean) / *sd;
    row.stanine = stanine(row.percentile);
    rows.push_back(row);
    // Added only after the row is built, so a total's own runs count by half.
    below += count;
  }
  return rows;
}

const NormRow* normRowOf(const std::vector<NormRow>& table, int total) {
  const auto it = std::lower_bound(table.begin(), table.end(), total,
                                   [](const NormRow& r, int t) { return r.total < t; });
  // The pointer leads into the caller's table and lasts only as long as that vector is unchanged.
  return it != table.end() && it->total == total ? &*it : nullptr;
}

}  // namespace tstres::stats
