/*
 * Turns ASCII bytes into PC key words by looking up which key of a US keyboard types them.
 * Printable characters go straight through the scan table; control bytes are either listed one by
 * one or mapped to their letter first and then looked up in the same table.
 */
#include "kit/us_layout.h"

#include <iterator>
#include <string_view>

namespace kit {

Byte usLayoutScan(Byte c) {
  // The two tables are matched by index, so an entry added or moved in one needs the same change
  // in the other. The assertion below compares only their lengths.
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
  if (c < 0x20 || c > 0x7E) return 0;
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    if (keys[i].find(static_cast<char>(c)) != std::string_view::npos) return scans[i];
  }
  return 0;
}

KeyWord asciiKey(Byte c) {
  switch (c) {
    case 0: return makeKey(0x03, 0);  // Ctrl+@
    case 8:
    case 0x7F: return key::Backspace;
    case 9: return key::Tab;
    case 10: return makeKey(0x1C, 10);  // Ctrl+Enter
    case 13: return key::Enter;
    case 27: return key::Esc;
    case 28: return makeKey(0x2B, 28);
    case 29: return makeKey(0x1B, 29);
    case 30: return makeKey(0x07, 30);
    case 31: return makeKey(0x0C, 31);
    default: break;
  }
  // Byte 3 becomes 'c', whose scan code is 0x2E; the character part of the key word stays 3.
  if (c < 0x20) return makeKey(usLayoutScan(static_cast<Byte>('a' + c - 1)), c);
  if (c < 0x7F) return makeKey(usLayoutScan(c), c);
  return 0;
}

}  // namespace kit
