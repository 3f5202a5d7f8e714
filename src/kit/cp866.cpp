/*
 * Converts between code page 866 bytes and Unicode, with UTF-8 as the outer form. There are two
 * readings of a byte: glyph gives what a screen cell shows, textChar what the byte means in text,
 * and they share upperHalf for the national half. The way back, fromCodePoint, reverses the letter
 * runs by arithmetic and searches the same glyph tables for the rest, so a table change alters
 * both directions.
 */
#include "kit/cp866.h"

#include <array>

#include "kit/utf8.h"

namespace kit::cp866 {
namespace {

// PC symbols for the control bytes 0x00..0x1F (0x00 shown as a blank).
constexpr std::array<char32_t, 32> ControlGlyphs{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// 0xB0..0xDF: shades and box drawing.
constexpr std::array<char32_t, 48> BoxGlyphs{
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580'};

// 0xF0..0xFF.
constexpr std::array<char32_t, 16> TailGlyphs{
    U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0'};

// Takes bytes from 0x80 up only; a smaller one would index wrongly. The letters lie in two runs
// split by the box glyphs: 0xE1 gives U+0440 + 1 = U+0441.
char32_t upperHalf(Byte b) {
  if (b < 0xB0) return U'\u0410' + (b - 0x80);  // А..Я, а..п
  if (b < 0xE0) return BoxGlyphs[b - 0xB0];
  if (b < 0xF0) return U'\u0440' + (b - 0xE0);  // р..я
  return TailGlyphs[b - 0xF0];
}

}  // namespace

char32_t glyph(Byte b) {
  if (b < 0x20) return ControlGlyphs[b];
  if (b == 0x7F) return U'\u2302';
  if (b < 0x80) return b;
  // In the text sense this byte is the no-break space U+00A0; a cell shows a plain blank instead.
  if (b == 0xFF) return U' ';
  return upperHalf(b);
}

char32_t textChar(Byte b) { return b < 0x80 ? char32_t{b} : upperHalf(b); }

std::optional<Byte> fromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<Byte>(c);
  if (c >= U'\u0410' && c <= U'\u043F') return static_cast<Byte>(0x80 + (c - U'\u0410'));
  if (c >= U'\u0440' && c <= U'\u044F') return static_cast<Byte>(0xE0 + (c - U'\u0440'));
  // These glyphs follow no formula, so each byte is tried; the letters in 0xE0..0xEF were already
  // answered above.
  for (int b = 0xB0; b <= 0xFF; ++b) {
    if (upperHalf(static_cast<Byte>(b)) == c) return static_cast<Byte>(b);
  }
  // Starts at 1 because the blank in entry 0 is ASCII and has already been returned as 0x20.
  for (int b = 1; b < 0x20; ++b) {
    if (ControlGlyphs[b] == c) return static_cast<Byte>(b);
  }
  if (c == U'\u2302') return Byte{0x7F};
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte carries the top bits and each following byte six more: U+0416 becomes 0xC0 |
    // 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) appendUtf8(out, textChar(static_cast<Byte>(ch)));
  return out;
}

std::string glyphsToUtf8(std::string_view text) {
  std::string out;
  // Three bytes is the most a glyph can take, since they all lie below U+10000.
  out.reserve(text.size() * 3);
  for (char ch : text) appendUtf8(out, glyph(static_cast<Byte>(ch)));
  return out;
}

Text fromUtf8(std::string_view utf8, char replacement) {
  Text out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const utf8::Decoded d = utf8::decode(utf8.substr(i));
    if (d.kind != utf8::Decoded::Char) {  // each bad byte stands for itself
      out += replacement;
      ++i;
      continue;
    }
    const auto b = fromCodePoint(d.c);
    out += b ? static_cast<char>(*b) : replacement;
    i += d.length;
  }
  return out;
}

}  // namespace kit::cp866
