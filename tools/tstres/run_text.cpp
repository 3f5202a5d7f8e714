/*
 * Renders parts of a run as text for printing or export: durations, one-line fields and
 * well-formed UTF-8.
 */
#include "run_text.h"

#include <cstdio>

#include "kit/utf8.h"

namespace tstres {

bool isUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    const kit::utf8::Decoded d = kit::utf8::decode(text);
    if (d.kind != kit::utf8::Decoded::Char) return false;
    text.remove_prefix(d.length);
  }
  return true;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const kit::utf8::Decoded d = kit::utf8::decode(text);
    if (d.kind == kit::utf8::Decoded::Char)
      out += text.substr(0, d.length);
    else
      out += "\xEF\xBF\xBD";
    // A malformed piece is skipped by its decoded length too, so the loop ends only if that length
    // is at least 1.
    text.remove_prefix(d.length);
  }
  return out;
}

std::optional<std::int64_t> durationCs(const results::RunRecord& run) {
  if (!run.end) return std::nullopt;
  return run.end->endedAt.unixCs - run.header.startedAt.unixCs;
}

std::string secondsText(std::int64_t cs, char decimalPoint) {
  // The sign is taken off first and printed by itself: -50 becomes "-0.50", where -50 / 100 alone
  // is 0 and would lose it.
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
    // The cast keeps bytes from 0x80 up, negative where char is signed, from passing for control
    // characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

}  // namespace tstres
