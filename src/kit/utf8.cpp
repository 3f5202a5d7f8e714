#include "kit/utf8.h"

#include "kit/types.h"

namespace kit::utf8 {
namespace {

// The length a lead byte announces, 0 for a byte that is never a lead.
std::size_t lengthOf(Byte lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The range the second byte must lie in: narrower after E0 (overlong), ED
// (surrogates), F0 (overlong) and F4 (above U+10FFFF).
bool secondFits(Byte lead, Byte b) {
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return b >= 0x80 && b <= 0xBF;
  }
}

}  // namespace

Decoded decode(std::string_view s) {
  const auto lead = static_cast<Byte>(s[0]);
  const std::size_t length = lengthOf(lead);
  if (length == 1) return {Decoded::Char, lead, 1};
  if (length == 0) return {Decoded::Invalid};
  char32_t c = lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return {Decoded::Truncated, 0, k};
    const auto b = static_cast<Byte>(s[k]);
    const bool fits = k == 1 ? secondFits(lead, b) : (b & 0xC0) == 0x80;
    if (!fits) return {Decoded::Invalid};
    c = c << 6 | (b & 0x3F);
  }
  return {Decoded::Char, c, length};
}

}  // namespace kit::utf8
