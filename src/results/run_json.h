// One JSON encoding of a run: the line of `tstres export --format jsonl` and
// the run in a spool file, so a field is written and read in one place.
#pragma once

#include <nlohmann/json.hpp>

#include "results/run_record.h"

namespace results {

// Field names as in the store's columns and, where they meet, as in
// `tstbib run --json` (question, answer, totals, scale, range, low, high, text).
// The start's fields come from the one table (run_fields.h), in its order.
nlohmann::ordered_json runJson(const RunRecord& run);

// The encoding read back. A field the table marks Tail may be absent (a file
// written before it existed) and reads as empty; totals are the scales in
// order, 1 first. Throws std::exception for anything else that is not one.
RunRecord runFromJson(const nlohmann::ordered_json& j);

// The spool's first format (times as {"cs", "offset"}, parts as arrays, the
// end nested under "end") as the encoding above, so older files are read.
nlohmann::ordered_json fromSpoolFormat1(const nlohmann::ordered_json& run);

}  // namespace results
