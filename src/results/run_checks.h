// What a run read from a store must hold to be one: a store written by
// something else may hold values of the right type but out of reach of any
// run (answer 0, scale 9, an elapsed time of centuries). Every engine checks
// what it read here, so the rule is one.
#pragma once

#include <optional>
#include <string>

#include "results/run_record.h"

namespace results {

// The first field out of bounds ("answers.answer"), or nothing.
std::optional<std::string> fieldOutOfBounds(const RunRecord& run);

}  // namespace results
