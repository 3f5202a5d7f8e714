// Text for the report page: HTML escaping and the Russian forms of numbers,
// moments and durations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "results/run_record.h"

namespace tstres::report {

// & < > " ' as character references: safe in text and in quoted attributes.
std::string escapeHtml(std::string_view text);

// A stored text in element content: escaped and isolated (<bdi>), so that
// a direction override left open in it (U+202E) turns nothing of the page.
std::string isolated(std::string_view text);
// The same for SVG text, titles and descriptions, where no element isolates:
// the text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, not yet escaped.
std::string isolatedPlain(std::string_view text);

// "25.12.2026 09:05:03" in the moment's own offset; "25.12.2026" for the day.
std::string dateTimeText(const results::Timestamp& t);
std::string dateText(const results::Timestamp& t);
// "+03:00"
std::string offsetText(int minutes);

// Hundredths of a second as "1:02:05" or "3:05" (rounded to the second).
std::string durationText(double cs);
// Hundredths of a second as seconds with a decimal comma: "4,53".
std::string secondsText(double cs);
// The program's percentages: count / total * 100 to the nearest integer, a
// half to the even neighbour, then "%".
std::string percentText(int count, int total);
// The shortest form that reads back as the same double: data attributes.
std::string numberAttr(double value);

}  // namespace tstres::report
