/*
 * Converts timestamps and run endings to the text the store keeps, and back. toIso shifts the UTC
 * count by the offset and splits it into date and time; parseIso reads the fields strictly from
 * left to right, then reverses the shift. Malformed text gives an empty optional, not an
 * exception.
 */
#include "results/run_record.h"

#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace results {
namespace {

namespace chr = std::chrono;

// Rounds down where C++ division rounds toward zero: -1 divided by 8640000 gives -1, not 0, so a
// moment just before 1970 falls on the previous day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly `width` digits at text[pos]; advances pos.
bool digits(const std::string& text, std::size_t& pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  for (std::size_t i = pos; i < pos + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // The width digits are already checked and callers ask for at most four, so the conversion
  // cannot fail or overflow.
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  pos += width;
  return true;
}

bool literal(const std::string& text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::string toIso(const Timestamp& t) {
  const std::int64_t localCs = t.unixCs + std::int64_t{t.utcOffsetMinutes} * 60 * 100;
  const std::int64_t days = floorDiv(localCs, 100 * 86400);
  // Lies between 0 and 8639999 even before 1970, thanks to floorDiv. For 09:05:03.27 it is
  // 3270327: 9 hours of 360000, 5 minutes of 6000 and 327 hundredths.
  const std::int64_t inDay = localCs - days * 100 * 86400;
  const chr::year_month_day date{chr::sys_days{chr::days{days}}};
  // The sign is printed separately, so -90 minutes becomes "-01:30".
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%02d%c%02d:%02d", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(inDay / 360000), int(inDay / 6000 % 60),
                int(inDay / 100 % 60), int(inDay % 100), t.utcOffsetMinutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return buf;
}

std::optional<Timestamp> parseIso(const std::string& text) {
  std::size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, cs = 0;
  if (!digits(text, pos, 4, y) || !literal(text, pos, '-') || !digits(text, pos, 2, mo) ||
      !literal(text, pos, '-') || !digits(text, pos, 2, d) || !literal(text, pos, 'T') ||
      !digits(text, pos, 2, h) || !literal(text, pos, ':') || !digits(text, pos, 2, mi) ||
      !literal(text, pos, ':') || !digits(text, pos, 2, s))
    return std::nullopt;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int tenths = 0, hundredths = 0;
    if (!digits(text, pos, 1, tenths)) return std::nullopt;
    // A single digit means tenths, so ".5" is 50 hundredths. A third digit is left unread and
    // fails the offset check below.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') digits(text, pos, 1, hundredths);
    cs = tenths * 10 + hundredths;
  }
  int offsetMinutes = 0;
  if (literal(text, pos, 'Z')) {
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const bool negative = text[pos++] == '-';
    int oh = 0, om = 0;
    if (!digits(text, pos, 2, oh) || !literal(text, pos, ':') || !digits(text, pos, 2, om) || oh > 23 ||
        om > 59)
      return std::nullopt;
    offsetMinutes = (negative ? -1 : 1) * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  // Text after the offset makes the whole string invalid.
  if (pos != text.size()) return std::nullopt;
  const chr::year_month_day date{chr::year{y}, chr::month(unsigned(mo)), chr::day(unsigned(d))};
  // date.ok() rejects days such as 30 February; hour 24 and second 60 are refused as well.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const std::int64_t days = chr::sys_days{date}.time_since_epoch().count();
  const std::int64_t localCs = ((days * 24 + h) * 60 + mi) * 6000 + s * 100 + cs;
  // Local time minus the offset is UTC: 09:05 at +03:00 is stored as 06:05, with 180 minutes kept
  // beside it.
  return Timestamp{localCs - std::int64_t{offsetMinutes} * 6000, offsetMinutes};
}

const char* endingName(Ending e) {
  switch (e) {
    case Ending::End: return "end";
    case Ending::TimeLimit: return "time_limit";
    case Ending::Interrupted: return "interrupted";
  }
  return "end";
}

std::optional<Ending> parseEnding(const std::string& word) {
  // Comparing with endingName keeps each word's spelling in one place; the match is exact,
  // including case.
  for (const Ending e : {Ending::End, Ending::TimeLimit, Ending::Interrupted})
    if (word == endingName(e)) return e;
  return std::nullopt;
}

}  // namespace results
