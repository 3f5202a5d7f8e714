/*
 * Derives a run's duration and renders times and free text for plain output.
 */
#include "run_text.h"

#include <cstdio>

namespace tstres {

std::optional<std::int64_t> durationCs(const results::RunRecord& run) {
  if (!run.end) return std::nullopt;
  return run.end->endedAt.unixCs - run.header.startedAt.unixCs;
}

std::string secondsText(std::int64_t cs, char decimalPoint) {
  // The sign is kept apart because -50 / 100 is 0: -50 gives "-0.50".
  const std::int64_t magnitude = cs < 0 ? -cs : cs;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld%c%02lld", cs < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), decimalPoint,
                static_cast<long long>(magnitude % 100));
  return buf;
}

std::string oneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // The cast keeps UTF-8 bytes from 0x80 up, negative in a signed char, from turning into
    // blanks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

}  // namespace tstres
