// The textbook figures of a list of numbers: mean, sample spread, the
// adjusted skewness and excess kurtosis, Pearson's correlation and
// Cronbach's alpha. Nothing where a figure is not defined for the data.
#pragma once

#include <optional>
#include <vector>

namespace tstres::stats {

double mean(const std::vector<double>& x);
// Sample variance and standard deviation (n - 1); nothing below two values.
std::optional<double> variance(const std::vector<double>& x);
std::optional<double> standardDeviation(const std::vector<double>& x);
// G1 = sqrt(n(n-1))/(n-2) * m3/m2^1.5, from n = 3 and a spread.
std::optional<double> skewness(const std::vector<double>& x);
// G2 = (n-1)/((n-2)(n-3)) * ((n+1) * m4/m2^2 - 3(n-1)), from n = 4 and a spread.
std::optional<double> kurtosis(const std::vector<double>& x);
// Pearson's r of two lists of one length; nothing when either has no spread.
std::optional<double> correlation(const std::vector<double>& x, const std::vector<double>& y);

struct Alpha {
  std::optional<double> value;
  const char* whyNot = nullptr;  // when there is no value
};
// items[i][r]: item i's score in run r, every item over the same runs.
// k/(k-1) * (1 - sum of item variances / variance of the run sums).
Alpha cronbachAlpha(const std::vector<std::vector<double>>& items);

}  // namespace tstres::stats
