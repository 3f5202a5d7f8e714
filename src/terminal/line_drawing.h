// Glyphs for a terminal whose character set is not UTF-8: the set's own
// byte where it has the glyph; the box characters it lacks (CP1251 has none,
// KOI8-U lacks some double lines) through the terminal's line-drawing set
// (terminfo smacs, rmacs, acsc: VT100 graphics, where double lines become
// single ones), or plain ASCII lines where the terminal has none; "?" for
// anything else.
#pragma once

#include <array>
#include <string>

#include "terminal/terminal_charset.h"

namespace terminal {

struct LineDrawing {
  std::string enter, leave;  // smacs, rmacs; empty: no line-drawing set
  std::string pairs;         // acsc: VT100 character, then the terminal's
};

// The bytes of each code page 866 glyph on a terminal. A glyph marked
// `drawn` is its character in the line-drawing set: the writer switches to
// the set (`enter`) before a run of such glyphs and back (`leave`) after it,
// once per run, not once per cell.
struct GlyphTable {
  std::array<std::string, 256> bytes;
  std::array<bool, 256> drawn{};
  std::string enter, leave;
};

// The bytes of each code page 866 glyph on that terminal.
GlyphTable glyphTableFor(const TerminalCharset& charset, const LineDrawing& lines);
// The same without the line-drawing set, for text written after the session
// (the last screen of a run-time error).
GlyphTable plainGlyphTableFor(const TerminalCharset& charset);

}  // namespace terminal
