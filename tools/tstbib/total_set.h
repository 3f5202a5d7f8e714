// A set of scale totals 0..65535 (the run's wrapping 16-bit sums) as a
// bitset that keeps track of its highest word, so the small sets of most
// tests stay cheap to shift and join.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tstbib {

class TotalSet {
 public:
  static constexpr std::uint32_t Size = 65536;
  static constexpr std::uint32_t Words = Size / 64;

  void clear();
  void insert(std::uint16_t total);
  bool contains(std::uint16_t total) const;
  bool empty() const { return used_ == 0; }
  void unite(const TotalSet& other);
  // Every total moved up by `amount`, modulo 65536.
  TotalSet shifted(std::uint16_t amount) const;
  // Every total t with t mod step equal to that of a member (step a power of 2).
  TotalSet closedUnder(std::uint32_t step) const;
  // The first member at or after `from`, if any.
  std::optional<std::uint16_t> next(std::uint32_t from) const;
  bool operator==(const TotalSet& other) const;

 private:
  std::array<std::uint64_t, Words> words_{};
  std::uint32_t used_ = 0;  // words at or beyond this index are zero
};

}  // namespace tstbib
