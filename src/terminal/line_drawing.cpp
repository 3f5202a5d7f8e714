#include "terminal/line_drawing.h"

#include "kit/cp866.h"

namespace terminal {
namespace {

// The VT100 graphics character for each box glyph of 0xB0..0xDF (0: none).
// ░▒▓ are the checkerboard, █ the solid block; double lines are single ones.
constexpr std::array<char, 48> Vt100Box{
    'a', 'a', 'a', 'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // B0..BF
    'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // C0..CF
    'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l', '0', 0,   0,   0,   0,    // D0..DF
};

char vt100For(kit::Byte b) { return b >= 0xB0 && b <= 0xDF ? Vt100Box[b - 0xB0] : 0; }

char asciiFor(char vt100) {
  switch (vt100) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a':
    case '0': return '#';
    default: return '+';
  }
}

// The terminal's character for a VT100 one, as acsc pairs them (identity
// where acsc is missing, as ncurses assumes).
char terminalChar(const LineDrawing& lines, char vt100) {
  if (lines.pairs.empty()) return vt100;
  for (std::size_t i = 0; i + 1 < lines.pairs.size(); i += 2) {
    if (lines.pairs[i] == vt100) return lines.pairs[i + 1];
  }
  return 0;
}

std::string utf8Glyph(kit::Byte b) {
  std::string out;
  kit::cp866::appendUtf8(out, kit::cp866::glyph(b));
  return out;
}

std::string plainGlyph(const TerminalCharset& charset, kit::Byte b) {
  if (charset.utf8()) return utf8Glyph(b);
  if (const auto own = charset.glyph(b)) return {*own};
  if (const char v = vt100For(b)) return {asciiFor(v)};
  return b == 0x00 || b == 0xFF ? " " : "?";
}

}  // namespace

GlyphTable plainGlyphTableFor(const TerminalCharset& charset) {
  GlyphTable table;
  for (int b = 0; b < 256; ++b) table.bytes[static_cast<std::size_t>(b)] = plainGlyph(charset, static_cast<kit::Byte>(b));
  return table;
}

GlyphTable glyphTableFor(const TerminalCharset& charset, const LineDrawing& lines) {
  GlyphTable table = plainGlyphTableFor(charset);
  if (charset.utf8() || lines.enter.empty()) return table;
  table.enter = lines.enter;
  table.leave = lines.leave;
  for (int b = 0xB0; b <= 0xDF; ++b) {
    const auto byte = static_cast<kit::Byte>(b);
    if (charset.glyph(byte)) continue;
    const char v = vt100For(byte);
    const char shown = v ? terminalChar(lines, v) : 0;
    if (!shown) continue;
    table.bytes[static_cast<std::size_t>(b)] = std::string(1, shown);
    table.drawn[static_cast<std::size_t>(b)] = true;
  }
  return table;
}

}  // namespace terminal
