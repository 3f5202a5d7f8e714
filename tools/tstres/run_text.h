// Small renderings of a run shared by list, show and the exports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "results/run_record.h"

namespace tstres {

// Hundredths of a second between the start and the end, when the run ended.
std::optional<std::int64_t> durationCs(const results::RunRecord& run);
// "83.27" (or "83,27" with a decimal comma); "-1.50" for a clock set back.
std::string secondsText(std::int64_t cs, char decimalPoint = '.');
// A text on one line: tabs, line breaks and other control characters become blanks.
std::string oneLine(const std::string& text);
// The text as UTF-8: each byte that starts no well-formed sequence (and a
// sequence cut off at the end) becomes U+FFFD, as the JSON export writes it.
std::string validUtf8(std::string_view text);
bool isUtf8(std::string_view text);

}  // namespace tstres
