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

using GlyphTable = std::array<std::string, 256>;

// The bytes of each code page 866 glyph on that terminal.
GlyphTable glyphTableFor(const TerminalCharset& charset, const LineDrawing& lines);
// The same without the line-drawing set, for text written after the session
// (the last screen of a run-time error).
GlyphTable plainGlyphTableFor(const TerminalCharset& charset);

}  // namespace terminal
