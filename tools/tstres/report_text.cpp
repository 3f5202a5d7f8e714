/*
 * Formats values for the report page; each function returns a new string and no state is shared.
 * Dates and times go through one conversion that applies the moment's own UTC offset, while
 * durations arrive as hundredths of a second and are rounded here.
 */
#include "report_text.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tstres::report {
namespace {

// A moment in its own offset; secondOfDay runs from 0 to 86399.
struct Civil {
  int year;
  unsigned month, day;
  std::int64_t secondOfDay;
};

Civil civil(const results::Timestamp& t) {
  using namespace std::chrono;
  // Floor division: a moment before 1970 still falls on its own day.
  std::int64_t seconds = t.unixCs / 100 - (t.unixCs % 100 < 0 ? 1 : 0);
  // Added before the split into days, since the offset can change the date: 22:30 UTC at +180
  // minutes is 01:30 the next day.
  seconds += static_cast<std::int64_t>(t.utcOffsetMinutes) * 60;
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates toward zero, so -1 second gives day 0 and rest -1; this turns it into day
  // -1 and rest 86399, that is 31.12.1969 23:59:59.
  if (rest < 0) rest += 86400, --days;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
          rest};
}

}  // namespace

std::string isolated(std::string_view text) { return "<bdi>" + escapeHtml(text) + "</bdi>"; }

std::string isolatedPlain(std::string_view text) { return "\u2068" + std::string(text) + "\u2069"; }

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the input, so the & of a reference just added is not escaped again. Bytes
  // of multi-byte UTF-8 characters match no case and pass unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string dateText(const results::Timestamp& t) {
  const Civil c = civil(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", c.day, c.month, c.year);
  return buf;
}

std::string dateTimeText(const results::Timestamp& t) {
  const Civil c = civil(t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", c.day, c.month, c.year,
                static_cast<int>(c.secondOfDay / 3600), static_cast<int>(c.secondOfDay / 60 % 60),
                static_cast<int>(c.secondOfDay % 60));
  return buf;
}

std::string offsetText(int minutes) {
  char buf[16];
  const int a = std::abs(minutes);
  // The sign is taken from `minutes` because the hours may be zero: -30 gives "-00:30".
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
  return buf;
}

std::string durationText(double cs) {
  // Rounded before it is split, so 5999 hundredths become 60 seconds and "1:00", not "0:60".
  const auto total = static_cast<long long>(std::nearbyint(cs / 100.0));
  const long long a = total < 0 ? -total : total;
  char buf[48];
  if (a >= 3600) {
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld", total < 0 ? "-" : "", a / 3600, a / 60 % 60, a % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%s%lld:%02lld", total < 0 ? "-" : "", a / 60, a % 60);
  }
  return buf;
}

std::string secondsText(double cs) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", cs / 100.0);
  std::string s = buf;
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

// 1 of 8 is 12.5 and gives "12%"; 3 of 8 is 37.5 and gives "38%". A total of zero or less gives
// "0%" without dividing.
std::string percentText(int count, int total) {
  if (total <= 0) return "0%";
  // nearbyint rounds half to even in the default rounding mode.
  const double p = std::nearbyint(static_cast<double>(count) / total * 100.0);
  return std::to_string(static_cast<long long>(p)) + "%";
}

// to_chars writes a decimal point whatever the locale and adds no terminating zero, hence the
// string built up to r.ptr.
std::string numberAttr(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace tstres::report
