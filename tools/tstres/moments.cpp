/*
 * Computes descriptive statistics and Cronbach's alpha over plain vectors of doubles. The
 * functions keep no state and build on each other: the mean feeds the variance and the moments,
 * and the variance feeds the standard deviation and alpha. Undefined cases come back as an empty
 * optional, tested before the division they would spoil; only the mean answers an empty list with
 * 0.
 */
#include "moments.h"

#include <cmath>
#include <numeric>

namespace tstres::stats {
namespace {

// The central moment of order k (over n, not n - 1).
double centralMoment(const std::vector<double>& x, double m, int k) {
  // Dividing by n here is deliberate: the factors in skewness and kurtosis correct for sample size
  // themselves, so switching to n - 1 would correct twice.
  double sum = 0;
  for (const double v : x) sum += std::pow(v - m, k);
  return sum / static_cast<double>(x.size());
}

}  // namespace

double mean(const std::vector<double>& x) {
  if (x.empty()) return 0;
  return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

std::optional<double> variance(const std::vector<double>& x) {
  if (x.size() < 2) return std::nullopt;
  const double m = mean(x);
  double sum = 0;
  for (const double v : x) sum += (v - m) * (v - m);
  return sum / static_cast<double>(x.size() - 1);
}

std::optional<double> standardDeviation(const std::vector<double>& x) {
  const auto v = variance(x);
  if (!v) return std::nullopt;
  return std::sqrt(*v);
}

// For 1, 2, 6 the mean is 3, m2 is 14/3 and m3 is 6, which gives about 1.46.
std::optional<double> skewness(const std::vector<double>& x) {
  const double n = static_cast<double>(x.size());
  if (x.size() < 3) return std::nullopt;
  const double m = mean(x);
  const double m2 = centralMoment(x, m, 2);
  if (m2 == 0) return std::nullopt;
  return std::sqrt(n * (n - 1)) / (n - 2) * centralMoment(x, m, 3) / std::pow(m2, 1.5);
}

// For 1, 2, 3, 4 m2 is 1.25 and g2 is 1.64, so the result is 1.5 * (8.2 - 9) = -1.2.
std::optional<double> kurtosis(const std::vector<double>& x) {
  const double n = static_cast<double>(x.size());
  if (x.size() < 4) return std::nullopt;
  const double m = mean(x);
  const double m2 = centralMoment(x, m, 2);
  if (m2 == 0) return std::nullopt;
  const double g2 = centralMoment(x, m, 4) / (m2 * m2);
  return (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * g2 - 3 * (n - 1));
}

std::optional<double> correlation(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size() || x.size() < 2) return std::nullopt;
  const double mx = mean(x), my = mean(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  if (sxx == 0 || syy == 0) return std::nullopt;
  return sxy / std::sqrt(sxx * syy);
}

// Items 1, 2, 3 and 1, 3, 2 each have variance 1, and their run sums 2, 5, 5 have variance 3, so
// alpha is 2 * (1 - 2/3), about 0.67.
Alpha cronbachAlpha(const std::vector<std::vector<double>>& items) {
  if (items.empty() || items.front().size() < 3) return {std::nullopt, "меньше трёх прохождений ответили на каждый вопрос по одному разу"};
  std::vector<double> sums(items.front().size(), 0.0);
  double itemVariances = 0;
  int varying = 0;
  for (const auto& item : items) {
    // Items must all be as long as the first: only its length is checked, and sums is sized from
    // it.
    const double v = *variance(item);
    itemVariances += v;
    if (v > 0) ++varying;
    for (std::size_t r = 0; r < item.size(); ++r) sums[r] += item[r];
  }
  if (varying < 2) return {std::nullopt, "меньше двух вопросов дают разные баллы"};
  const auto total = variance(sums);
  if (*total == 0) return {std::nullopt, "суммы баллов не различаются"};
  // Questions with a constant score still count in k, though they add no variance.
  const double k = static_cast<double>(items.size());
  return {k / (k - 1) * (1 - itemVariances / *total), nullptr};
}

}  // namespace tstres::stats
