#include "total_set.h"

#include <algorithm>
#include <bit>

namespace tstbib {

void TotalSet::clear() {
  std::fill(words_.begin(), words_.begin() + used_, 0);
  used_ = 0;
}

void TotalSet::insert(std::uint16_t total) {
  words_[total / 64] |= std::uint64_t{1} << (total % 64);
  used_ = std::max(used_, static_cast<std::uint32_t>(total / 64 + 1));
}

bool TotalSet::contains(std::uint16_t total) const {
  return (words_[total / 64] >> (total % 64)) & 1;
}

void TotalSet::unite(const TotalSet& other) {
  for (std::uint32_t i = 0; i < other.used_; ++i) words_[i] |= other.words_[i];
  used_ = std::max(used_, other.used_);
}

TotalSet TotalSet::shifted(std::uint16_t amount) const {
  TotalSet out;
  if (used_ == 0) return out;
  const std::uint32_t wordShift = amount / 64;
  const std::uint32_t bitShift = amount % 64;
  // Bits that pass 65535 wrap to the bottom: indexes are taken modulo Words.
  for (std::uint32_t i = 0; i < used_; ++i) {
    const std::uint64_t w = words_[i];
    if (w == 0) continue;
    const std::uint32_t at = (i + wordShift) % Words;
    out.words_[at] |= w << bitShift;
    if (bitShift != 0) out.words_[(at + 1) % Words] |= w >> (64 - bitShift);
  }
  const bool wrapped = used_ + wordShift + 1 > Words;
  out.used_ = wrapped ? Words : std::min(Words, used_ + wordShift + 1);
  while (out.used_ > 0 && out.words_[out.used_ - 1] == 0) --out.used_;
  return out;
}

TotalSet TotalSet::closedUnder(std::uint32_t step) const {
  if (step >= Size || used_ == 0) return *this;
  TotalSet out;
  if (step >= 64) {
    const std::uint32_t stride = step / 64;
    std::array<std::uint64_t, Words> residues{};
    for (std::uint32_t i = 0; i < used_; ++i) residues[i % stride] |= words_[i];
    for (std::uint32_t i = 0; i < Words; ++i) out.words_[i] = residues[i % stride];
  } else {
    std::uint64_t pattern = 0;
    for (std::uint32_t i = 0; i < used_; ++i) pattern |= words_[i];
    // Fold the word onto its residues modulo step, then spread them again.
    for (std::uint32_t s = step; s < 64; s *= 2) pattern |= (pattern >> s) | (pattern << s);
    out.words_.fill(pattern);
  }
  out.used_ = Words;
  return out;
}

std::optional<std::uint16_t> TotalSet::next(std::uint32_t from) const {
  for (std::uint32_t i = from / 64; i < used_; ++i) {
    std::uint64_t w = words_[i];
    if (i == from / 64) w &= ~std::uint64_t{0} << (from % 64);
    if (w != 0) return static_cast<std::uint16_t>(i * 64 + std::countr_zero(w));
  }
  return std::nullopt;
}

bool TotalSet::operator==(const TotalSet& other) const {
  const std::uint32_t n = std::max(used_, other.used_);
  for (std::uint32_t i = 0; i < n; ++i)
    if (words_[i] != other.words_[i]) return false;
  return true;
}

}  // namespace tstbib
