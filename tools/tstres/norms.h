// The norm table of one group's totals on one scale: each total that
// occurs, how many runs have it, its percentile rank, T score and stanine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tstres::stats {

struct NormRow {
  int total = 0;
  int count = 0;
  double percentile = 0;    // (runs below + half the runs equal) / n * 100
  std::optional<double> t;  // 50 + 10 z; nothing without a spread
  int stanine = 0;          // 1..9 from the percentile
};

// Stanine bands at the percentiles 4, 11, 23, 40, 60, 77, 89 and 96: a
// percentile on a band's lower bound is in that band.
int stanine(double percentile);

// Rows by total, ascending. mean and sd are the group's.
std::vector<NormRow> normTable(std::vector<int> totals, double mean, std::optional<double> sd);
// The same from how many runs had each total.
std::vector<NormRow> normTable(const std::map<int, std::int64_t>& totals, double mean, std::optional<double> sd);

// The row of `total`; nothing when no run of the group has it.
const NormRow* normRowOf(const std::vector<NormRow>& table, int total);

}  // namespace tstres::stats
