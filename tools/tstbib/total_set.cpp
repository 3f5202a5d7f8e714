/*
 * Does set arithmetic on 16-bit totals with 64 of them to a word: total t is bit t % 64 of word t
 * / 64. Whole words are joined, cleared and shifted at once instead of member by member. empty and
 * the comparison look at the stored words as they are, so subtract and shifted trim zero words off
 * the end, while insert and unite only add bits.
 */
#include "total_set.h"

#include <algorithm>
#include <bit>

namespace tstbib {

void TotalSet::trim() {
  while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

void TotalSet::insert(std::uint16_t total) {
  // Total 130 is bit 2 of word 2, so the vector grows to three words.
  if (words_.size() <= total / 64u) words_.resize(total / 64u + 1, 0);
  words_[total / 64] |= std::uint64_t{1} << (total % 64);
}

bool TotalSet::contains(std::uint16_t total) const {
  return total / 64u < words_.size() && ((words_[total / 64] >> (total % 64)) & 1);
}

void TotalSet::unite(const TotalSet& other) {
  if (words_.size() < other.words_.size()) words_.resize(other.words_.size(), 0);
  for (std::size_t i = 0; i < other.words_.size(); ++i) words_[i] |= other.words_[i];
}

void TotalSet::subtract(const TotalSet& other) {
  const std::size_t n = std::min(words_.size(), other.words_.size());
  for (std::size_t i = 0; i < n; ++i) words_[i] &= ~other.words_[i];
  trim();
}

TotalSet TotalSet::shifted(std::uint16_t amount, bool wrap) const {
  // Each word lands in two neighbouring words unless the shift is a multiple of 64. With amount
  // 70, wordShift is 1 and bitShift 6: total 60 drops out of w << 6, and w >> 58 puts it at bit 2
  // of word 2, which is 130.
  TotalSet out;
  if (words_.empty()) return out;
  const std::uint32_t wordShift = amount / 64;
  const std::uint32_t bitShift = amount % 64;
  const auto used = static_cast<std::uint32_t>(words_.size());
  // Bits that pass 65535 wrap to the bottom: indexes are taken modulo Words.
  out.words_.assign(std::min(Words, used + wordShift + 1), 0);
  for (std::uint32_t i = 0; i < used; ++i) {
    const std::uint64_t w = words_[i];
    if (w == 0) continue;
    const std::uint32_t at = (i + wordShift) % Words;
    // Word positions only rise, so all later words would pass the top as well.
    if (!wrap && i + wordShift >= Words) break;
    out.words_[at] |= w << bitShift;
    // A bitShift of 0 must be kept out, because shifting a 64-bit value by 64 is undefined.
    if (bitShift != 0 && (w >> (64 - bitShift)) != 0 && (wrap || at + 1 < Words))
      out.words_[(at + 1) % Words] |= w >> (64 - bitShift);
  }
  out.trim();
  return out;
}

TotalSet TotalSet::closedUnder(std::uint32_t step) const {
  // From 65536 up each total is alone in its residue class, so the set is already closed.
  if (step >= Size || words_.empty()) return *this;
  TotalSet out;
  out.words_.assign(Words, 0);
  if (step >= 64) {
    // A step of 64 or more is a whole number of words, so bits keep their place within the word.
    // Step 128 gives stride 2: even words are merged with even ones, odd with odd.
    const std::uint32_t stride = step / 64;
    std::vector<std::uint64_t> residues(stride, 0);
    for (std::size_t i = 0; i < words_.size(); ++i) residues[i % stride] |= words_[i];
    for (std::uint32_t i = 0; i < Words; ++i) out.words_[i] = residues[i % stride];
  } else {
    // A smaller step divides 64, so the word a total stands in does not affect its residue, and
    // one pattern serves for all words. With step 16, member 5 spreads to bits 5 and 21, then to
    // 37 and 53.
    std::uint64_t pattern = 0;
    for (const std::uint64_t w : words_) pattern |= w;
    // Fold the word onto its residues modulo step, then spread them again.
    for (std::uint32_t s = step; s < 64; s *= 2) pattern |= (pattern >> s) | (pattern << s);
    std::fill(out.words_.begin(), out.words_.end(), pattern);
  }
  return out;
}

std::optional<std::uint16_t> TotalSet::next(std::uint32_t from) const {
  for (std::size_t i = from / 64; i < words_.size(); ++i) {
    std::uint64_t w = words_[i];
    // Only the first word needs the mask: from 70 starts in word 1 and drops the bits below 6.
    if (i == from / 64) w &= ~std::uint64_t{0} << (from % 64);
    if (w != 0) return static_cast<std::uint16_t>(i * 64 + std::countr_zero(w));
  }
  return std::nullopt;
}

}  // namespace tstbib
