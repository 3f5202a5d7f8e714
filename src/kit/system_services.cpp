/*
 * Reads the time from the standard clocks and the memory figure from a meminfo text, with the
 * system's page counts as the fallback. Both memory queries go through one cached reading, which
 * is refreshed only when a query finds it missing or too old. The parser is a separate function
 * that works on plain text, and its 0 is what sends the reader to the fallback.
 */
#include "kit/system_services.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kit {

std::uint64_t SystemClock::nowMs() {
  // The steady clock does not jump when the system time is set, so differences between two calls
  // stay meaningful.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

LocalTime SystemClock::localTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto subSecond = now - std::chrono::system_clock::from_time_t(seconds);
  // Whole milliseconds divided by 10 give the hundredths: 987 ms becomes 98. Should the conversion
  // to time_t have rounded up, the remainder is negative and is reported as 0.
  const auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(subSecond).count() / 10;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec,         static_cast<int>(centis < 0 ? 0 : centis % 100)};
}

SystemMemory::SystemMemory(std::string meminfoPath, std::chrono::milliseconds maxAge)
    : path_(std::move(meminfoPath)), maxAge_(maxAge) {}

std::size_t SystemMemory::available() {
  const auto now = std::chrono::steady_clock::now();
  // An empty readAt_ forces the first reading. A maxAge of zero makes every query read again.
  if (!readAt_ || now - *readAt_ >= maxAge_) {
    bytes_ = read();
    readAt_ = now;
  }
  return bytes_;
}

std::size_t SystemMemory::read() const {
  std::ifstream in(path_);
  std::ostringstream text;
  // A file that cannot be opened leaves the text empty, which parses to 0 and leads to the page
  // counts below.
  if (in) text << in.rdbuf();
  if (const std::size_t bytes = memAvailableFromMeminfo(text.str()); bytes > 0) return bytes;
  // Without /proc (or an old kernel without MemAvailable) the free pages
  // are the nearest figure.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1, so both values are checked before the casts to unsigned.
  return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
}

std::size_t memAvailableFromMeminfo(const std::string& text) {
  constexpr std::string_view key = "MemAvailable:";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view rest(line);
    if (!rest.starts_with(key)) continue;
    rest.remove_prefix(key.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::size_t kib = 0;
    const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
    // Parsing stops at the first non-digit, so the unit after the number does no harm:
    // "MemAvailable: 2048 kB" gives 2097152 bytes.
    if (ec != std::errc{} || ptr == rest.data()) return 0;
    return kib * 1024;  // the figure is in kB
  }
  return 0;
}

}  // namespace kit
