// The figures of item_stats as `tstres stats` and `tstres norms` write them:
// JSON (numbers unrounded, null where a figure is not given) or CSV.
#pragma once

#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "item_stats.h"

namespace tstres::stats {

nlohmann::ordered_json statsJson(const std::vector<TestStats>& tests);
nlohmann::ordered_json normsJson(const std::vector<TestStats>& tests);

// One row per figure: library_sha256, test_number, random_count, scale,
// question, answer, figure, value (the JSON's names; empty where not given).
void writeStatsCsv(std::ostream& out, const std::vector<TestStats>& tests);
// One row per group, scale and total that occurs.
void writeNormsCsv(std::ostream& out, const std::vector<TestStats>& tests);

// A number as JSON writes it: the shortest text that reads back the same.
std::string numberText(double value);

}  // namespace tstres::stats
