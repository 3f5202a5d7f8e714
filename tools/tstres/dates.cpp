/*
 * Turns a typed date into hundredths of a second since the epoch plus an offset in minutes.
 * readFields walks the text with a Cursor and checks the ranges, so parseDate starts from a real
 * day and time. parseDate then moves a bare day to the next one when its end is asked for, and
 * converts through timegm if an offset was typed, through mktime in the local zone if not.
 */
#include "dates.h"

#include <charconv>
#include <ctime>

namespace tstres {
namespace {

// Reads fixed-width digits and single separators off the front of a text.
class Cursor {
 public:
  explicit Cursor(const std::string& text) : text_(text) {}
  // The characters are checked first because from_chars would accept a minus sign and stop quietly
  // at a letter. On failure the position stays where it was.
  std::optional<int> digits(std::size_t count) {
    if (pos_ + count > text_.size()) return std::nullopt;
    for (std::size_t i = pos_; i < pos_ + count; ++i) {
      if (text_[i] < '0' || text_[i] > '9') return std::nullopt;
    }
    int value = 0;
    std::from_chars(text_.data() + pos_, text_.data() + pos_ + count, value);
    pos_ += count;
    return value;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return false;
  }
  bool takeDigit(int& d) {
    if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
    d = text_[pos_++] - '0';
    return true;
  }
  bool atEnd() const { return pos_ == text_.size(); }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Needs a month from 1 to 12, as it indexes the table directly.
int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, cs = 0;
  std::optional<int> offsetMinutes;
  bool dayOnly = true;
};

std::optional<Fields> readFields(const std::string& text) {
  Cursor c(text);
  Fields f;
  const auto y = c.digits(4);
  if (!y || !c.take('-')) return std::nullopt;
  const auto mo = c.digits(2);
  if (!mo || !c.take('-')) return std::nullopt;
  const auto d = c.digits(2);
  if (!d) return std::nullopt;
  f.year = *y, f.month = *mo, f.day = *d;
  // The month is tested before the day, so daysIn is not reached with a month outside its table.
  if (f.year < 1970 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysIn(f.year, f.month)) {
    return std::nullopt;
  }
  if (c.atEnd()) return f;
  if (!c.take('T') && !c.take(' ')) return std::nullopt;
  f.dayOnly = false;
  const auto h = c.digits(2);
  if (!h || !c.take(':')) return std::nullopt;
  const auto mi = c.digits(2);
  if (!mi) return std::nullopt;
  f.hour = *h, f.minute = *mi;
  if (c.take(':')) {
    const auto s = c.digits(2);
    if (!s) return std::nullopt;
    f.second = *s;
    if (c.take('.')) {
      // Hundredths are what the store keeps; finer digits are dropped.
      int digit = 0, count = 0;
      while (c.takeDigit(digit)) {
        // Two digits count: ".257" gives 25. A single digit stands for tenths, so ".5" gives 5 and
        // is scaled to 50 below.
        if (count < 2) f.cs = f.cs * 10 + digit;
        ++count;
      }
      if (count == 0) return std::nullopt;
      if (count == 1) f.cs *= 10;
    }
  }
  if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  if (c.take('Z')) {
    f.offsetMinutes = 0;
  } else if (const bool plus = c.take('+'); plus || c.take('-')) {
    const auto oh = c.digits(2);
    if (!oh || !c.take(':')) return std::nullopt;
    const auto om = c.digits(2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    // The sign covers hours and minutes together: -03:30 becomes -210.
    f.offsetMinutes = (plus ? 1 : -1) * (*oh * 60 + *om);
  }
  if (!c.atEnd()) return std::nullopt;
  return f;
}

std::tm civil(const Fields& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A negative value lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace

std::optional<results::Timestamp> parseDate(const std::string& text, DayEnd end) {
  auto f = readFields(text);
  if (!f) return std::nullopt;
  if (f->dayOnly && end == DayEnd::End) {
    // The next day's midnight, through the calendar so month and year ends roll over.
    if (++f->day > daysIn(f->year, f->month)) {
      f->day = 1;
      if (++f->month > 12) f->month = 1, ++f->year;
    }
  }
  std::tm tm = civil(*f);
  std::time_t seconds = 0;
  int offset = 0;
  if (f->offsetMinutes) {
    offset = *f->offsetMinutes;
    // timegm reads the fields as UTC, so the offset is taken off: 12:00+03:00 less 10800 seconds
    // is 09:00 UTC.
    seconds = ::timegm(&tm) - static_cast<std::time_t>(offset) * 60;
  } else {
    seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime has filled in the zone's distance from UTC in seconds for that very date, summer time
    // included.
    offset = static_cast<int>(tm.tm_gmtoff / 60);
  }
  return results::Timestamp{static_cast<std::int64_t>(seconds) * 100 + f->cs, offset};
}

}  // namespace tstres
