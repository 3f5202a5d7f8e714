// The report's sections of the test as a measure: the figures of each scale
// with its reliability, the item statistics of each question and the flags,
// and the norm table; the same values stats and norms write as JSON.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "item_stats.h"

namespace tstres::report {

// "2,24": rounded to `digits` decimals, with the decimal comma; "—" for none.
std::string decimalText(const std::optional<double>& value, int digits = 2);

void writeStatsSection(std::ostream& out, const stats::TestStats& t, const std::string& testId);
void writeNormsSection(std::ostream& out, const stats::TestStats& t, const std::string& testId);

}  // namespace tstres::report
