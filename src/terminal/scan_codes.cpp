#include "terminal/scan_codes.h"

#include <array>
#include <string_view>

namespace terminal {
namespace {

using kit::Byte;
using kit::makeKey;

// Scan codes of printable ASCII 0x20..0x7E on the US layout (shifted and
// unshifted characters of one key share its code).
constexpr Byte printableScan(Byte c) {
  constexpr std::string_view keys[] = {
      "`~", "1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+",
      "qQ", "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "[{", "]}",
      "aA", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL", ";:", "'\"",
      "zZ", "xX", "cC", "vV", "bB", "nN", "mM", ",<", ".>", "/?", "\\|", " "};
  constexpr Byte scans[] = {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                            0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                            0x19, 0x1A, 0x1B, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                            0x26, 0x27, 0x28, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33,
                            0x34, 0x35, 0x2B, 0x39};
  static_assert(std::size(keys) == std::size(scans));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    if (keys[i].find(static_cast<char>(c)) != std::string_view::npos) return scans[i];
  }
  return 0;
}

// Russian layout: the US key under each letter а..я, in alphabetical order.
constexpr std::string_view RussianKeys = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";

}  // namespace

kit::KeyWord asciiKey(Byte c) {
  switch (c) {
    case 0: return makeKey(0x03, 0);  // Ctrl+@
    case 8:
    case 0x7F: return kit::key::Backspace;
    case 9: return kit::key::Tab;
    case 10: return makeKey(0x1C, 10);  // Ctrl+Enter
    case 13: return kit::key::Enter;
    case 27: return kit::key::Esc;
    case 28: return makeKey(0x2B, 28);
    case 29: return makeKey(0x1B, 29);
    case 30: return makeKey(0x07, 30);
    case 31: return makeKey(0x0C, 31);
    default: break;
  }
  if (c < 0x20) return makeKey(printableScan(static_cast<Byte>('a' + c - 1)), c);
  if (c < 0x7F) return makeKey(printableScan(c), c);
  return 0;
}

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
  return printableScan(static_cast<Byte>(RussianKeys[letter]));
}

}  // namespace terminal
