// One run as one JSON object, the line of `tstres export --format jsonl`.
#pragma once

#include <nlohmann/json.hpp>

#include "results/run_record.h"

namespace tstres {

// Field names as in the store's columns and, where they meet, as in
// `tstbib run --json` (question, answer, totals, scale, range, low, high, text).
nlohmann::ordered_json runJson(const results::RunRecord& run);

}  // namespace tstres
