// The moments --since and --until take, as the user types them.
#pragma once

#include <optional>
#include <string>

#include "results/run_record.h"

namespace tstres {

// Which end of a bare day a date stands for: --since 2026-12-25 starts at
// that day's local midnight, --until 2026-12-25 runs to the next one.
enum class DayEnd { Start, End };

// YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS[.frac]] with an optional Z or +HH:MM
// (a blank may stand for the T). Without an offset the time is local.
// Nothing when the text is none of these or names no real day or time.
std::optional<results::Timestamp> parseDate(const std::string& text, DayEnd end);

}  // namespace tstres
