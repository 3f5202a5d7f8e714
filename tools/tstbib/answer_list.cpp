/*
 * Converts between a list of numbers and its folded text, in both directions. Formatting walks the
 * list greedily: at each position it picks the repeated block that covers the most numbers, writes
 * it and jumps past it. Parsing reads one item at a time, a bare number or a bracketed block with
 * an optional count, and expands it at once. Blocks never nest in either direction, so a folded
 * block is always a plain list of numbers.
 */
#include "answer_list.h"

#include <algorithm>
#include <charconv>

namespace tstbib {
namespace {

constexpr std::size_t LongestBlock = 8;
constexpr int FoldFrom = 3;          // repeats worth folding
constexpr std::size_t MaxAnswers = 1'000'000;  // a parsed list, unfolded

// Counts back-to-back copies of the block at `at`, the first included, so the result is at least
// 1. The caller must make sure that first copy fits in v.
std::size_t repeats(const std::vector<int>& v, std::size_t at, std::size_t length) {
  std::size_t k = 1;
  while (at + (k + 1) * length <= v.size() &&
         std::equal(v.begin() + at, v.begin() + at + length, v.begin() + at + k * length))
    ++k;
  return k;
}

// The whole string has to be digits: from_chars stops at a space or a plus sign, which leaves end
// short, and an overflowing value sets ec.
std::optional<int> number(const std::string& s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::string formatAnswers(const std::vector<int>& answers) {
  std::string out;
  for (std::size_t i = 0; i < answers.size();) {
    std::size_t bestLength = 1, bestCount = 1;
    for (std::size_t length = 1; length <= LongestBlock && i + length <= answers.size(); ++length) {
      const std::size_t k = repeats(answers, i, length);
      // A tie keeps the shorter block, since only a larger cover wins. In 1,2,1,2,1,2 length 1
      // repeats once and length 2 three times, which gives (1,2)*3; 1,1 stays unfolded.
      if (k >= FoldFrom && k * length > bestLength * bestCount) {
        bestLength = length;
        bestCount = k;
      }
    }
    if (!out.empty()) out += ",";
    std::string block;
    for (std::size_t j = 0; j < bestLength; ++j) block += (j ? "," : "") + std::to_string(answers[i + j]);
    if (bestCount == 1) out += block;
    else out += (bestLength == 1 ? block : "(" + block + ")") + "*" + std::to_string(bestCount);
    i += bestLength * bestCount;
  }
  return out;
}

std::optional<std::vector<int>> parseAnswers(const std::string& text) {
  std::vector<int> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<int> block;
    std::size_t end;
    if (text[i] == '(') {
      end = text.find(')', i);
      if (end == std::string::npos) return std::nullopt;
      std::size_t start = i + 1;
      for (;;) {
        // Without a further comma find gives npos, and min turns that into the closing bracket.
        const std::size_t comma = std::min(text.find(',', start), end);
        const auto n = number(text.substr(start, comma - start));
        if (!n) return std::nullopt;
        block.push_back(*n);
        if (comma == end) break;
        start = comma + 1;
      }
      ++end;
    } else {
      end = std::min(text.find_first_of(",*", i), text.size());
      const auto n = number(text.substr(i, end - i));
      if (!n) return std::nullopt;
      block.push_back(*n);
    }
    std::size_t count = 1;
    if (end < text.size() && text[end] == '*') {
      const std::size_t stop = std::min(text.find(',', end), text.size());
      const auto n = number(text.substr(end + 1, stop - end - 1));
      if (!n || *n == 0) return std::nullopt;
      count = static_cast<std::size_t>(*n);
      end = stop;
    }
    // Tested before anything is inserted, so a huge count is refused without allocating for it.
    if (out.size() + block.size() * count > MaxAnswers) return std::nullopt;
    for (std::size_t k = 0; k < count; ++k) out.insert(out.end(), block.begin(), block.end());
    if (end < text.size()) {
      // After an item only a comma may follow, and a comma must lead to another item: "1,2," is
      // refused.
      if (text[end] != ',' || end + 1 == text.size()) return std::nullopt;
      ++end;
    }
    i = end;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace tstbib
