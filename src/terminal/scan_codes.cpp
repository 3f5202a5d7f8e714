#include "terminal/scan_codes.h"

#include <string_view>

namespace terminal {
namespace {

using kit::Byte;
using kit::makeKey;

// Russian layout: the US key under each letter а..я, in alphabetical order.
constexpr std::string_view RussianKeys = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";

}  // namespace

kit::KeyWord altAsciiKey(Byte c) {
  constexpr std::string_view digitRow = "1234567890-=";
  if (const auto i = digitRow.find(static_cast<char>(c)); i != std::string_view::npos) {
    return makeKey(static_cast<Byte>(0x78 + i), 0);
  }
  if (c == 27) return kit::key::AltEsc;
  const kit::KeyWord k = asciiKey(c);
  return k == 0 ? 0 : makeKey(kit::keyScan(k), 0);
}

Byte russianLayoutScan(Byte b) {
  int letter = -1;
  if (b >= 0x80 && b <= 0x9F) letter = b - 0x80;       // А..Я
  else if (b >= 0xA0 && b <= 0xAF) letter = b - 0xA0;  // а..п
  else if (b >= 0xE0 && b <= 0xEF) letter = b - 0xD0;  // р..я
  else if (b == 0xF0 || b == 0xF1) return 0x29;        // Ё ё
  if (letter < 0) return 0;
  return kit::usLayoutScan(static_cast<Byte>(RussianKeys[letter]));
}

}  // namespace terminal
