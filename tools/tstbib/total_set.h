// A set of scale totals 0..65535 (the run's wrapping 16-bit sums) as a
// bitset that holds only the words up to its highest member, so the small
// sets of most tests stay cheap to copy, shift and join.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace tstbib {

class TotalSet {
 public:
  static constexpr std::uint32_t Size = 65536;
  static constexpr std::uint32_t Words = Size / 64;

  void insert(std::uint16_t total);
  bool contains(std::uint16_t total) const;
  bool empty() const { return words_.empty(); }
  void unite(const TotalSet& other);
  // Every member of `other` taken out.
  void subtract(const TotalSet& other);
  // Every total moved up by `amount`, modulo 65536; or, without `wrap`,
  // those that would pass 65535 left out.
  TotalSet shifted(std::uint16_t amount, bool wrap = true) const;
  // Every total t with t mod step equal to that of a member (step a power of 2).
  TotalSet closedUnder(std::uint32_t step) const;
  // The first member at or after `from`, if any.
  std::optional<std::uint16_t> next(std::uint32_t from) const;
  bool operator==(const TotalSet& other) const { return words_ == other.words_; }
  // Calls f(total) for every member, in increasing order.
  template <typename F>
  void forEach(F f) const {
    for (std::size_t i = 0; i < words_.size(); ++i) {
      for (std::uint64_t w = words_[i]; w != 0; w &= w - 1)
        f(static_cast<std::uint16_t>(i * 64 + static_cast<unsigned>(std::countr_zero(w))));
    }
  }

 private:
  void trim();
  std::vector<std::uint64_t> words_;  // no zero word at the end
};

}  // namespace tstbib
