// The kit's string routines. Results are length-prefixed strings of the
// era, so no result grows beyond MaxStringLength bytes.
#include "kit/strings.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kit {
namespace {

constexpr char Blank = ' ';

// Clamps before the cast, so a negative width becomes 0 instead of wrapping to a huge size, and
// 300 becomes 255.
std::size_t fieldWidth(int width) {
  return static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(MaxStringLength)));
}

}  // namespace

Text numberToText(std::int32_t n) {
  // The longest value, -2147483648, takes 11 characters, so to_chars always has room and its error
  // code needs no test. It writes no terminator; result.ptr marks the end.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  return Text(buffer, result.ptr);
}

Text repeatChar(Byte ch, int count) { return Text(fieldWidth(count), static_cast<char>(ch)); }

Text padRight(std::string_view text, int width) {
  Text out(text);
  // Without this test resize would cut a text longer than the field; such a text comes back whole.
  if (out.size() < fieldWidth(width)) out.resize(fieldWidth(width), Blank);
  return out;
}

Text padLeftWith(std::string_view text, Byte ch, int width) {
  const std::size_t w = fieldWidth(width);
  if (text.size() >= w) return Text(text);
  return Text(w - text.size(), static_cast<char>(ch)) + Text(text);
}

Text centreWith(std::string_view text, Byte ch, int width) {
  const std::size_t w = fieldWidth(width);
  if (text.size() >= w) return Text(text);
  Text out(w, static_cast<char>(ch));
  // An odd blank goes to the right: "abc" in width 6 starts at (6 - 3) / 2 = 1, leaving one fill
  // character before it and two after.
  out.replace((w - text.size()) / 2, text.size(), text);
  return out;
}

Text centre(std::string_view text, int width) { return centreWith(text, Blank, width); }

Text trim(std::string_view text) {
  const auto first = text.find_first_not_of(Blank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(Blank);
  return Text(text.substr(first, last - first + 1));
}

Text singleBlanks(std::string_view text) {
  Text out;
  for (const char c : trim(text)) {
    // Keeps the first blank of a run; trim has already removed the outer ones, so none can end the
    // result.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

Text trimRight(std::string_view text) {
  const auto last = text.find_last_not_of(Blank);
  return last == std::string_view::npos ? Text{} : Text(text.substr(0, last + 1));
}

std::optional<long> parseNumber(std::string_view text) {
  // With no non-blank character the find gives npos; min turns that into size(), so substr yields
  // an empty rest instead of throwing.
  std::string_view rest = text.substr(std::min(text.find_first_not_of(Blank), text.size()));
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (!rest.empty() && rest.front() == '$') {
    base = 16;
    rest.remove_prefix(1);
  }
  // from_chars of an unsigned type takes no sign of its own, so "--1" and
  // "$-1" fail here as they should.
  unsigned long long magnitude = 0;
  const char* end = rest.data() + rest.size();
  const auto [ptr, ec] = std::from_chars(rest.data(), end, magnitude, base);
  // Catches a bare sign or "$", overflow, and leftovers such as the blank in "12 ".
  if (rest.empty() || ec != std::errc{} || ptr != end) return std::nullopt;

  const auto limit = static_cast<unsigned long long>(std::numeric_limits<long>::max());
  // A minus sign allows a magnitude one larger, since the negative range reaches one further.
  if (magnitude > limit + (negative ? 1 : 0)) return std::nullopt;
  // The magnitude limit + 1 does not fit in a positive long, so the minimum is returned directly
  // rather than by negation.
  if (negative) return magnitude == limit + 1 ? std::numeric_limits<long>::min()
                                              : -static_cast<long>(magnitude);
  return static_cast<long>(magnitude);
}

}  // namespace kit
