// Code page 866 <-> Unicode, used only at the edges (terminal, keyboard,
// file-system names, authoring sources).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/types.h"

namespace kit::cp866 {

// The PC glyph shown for a byte: 0x01..0x1F and 0x7F as the PC symbols,
// 0x80..0xFE as code page 866, 0x00 and 0xFF as a blank.
char32_t glyph(Byte b);

// The character a byte stands for in text (ASCII kept as is, control bytes
// unchanged), for file names and source files.
char32_t textChar(Byte b);

// The byte for a Unicode character, if code page 866 has one (text sense,
// plus the PC symbol glyphs for 0x01..0x1F and 0x7F).
std::optional<Byte> fromCodePoint(char32_t c);

// Text (code page 866) to UTF-8, in the text sense.
std::string toUtf8(std::string_view text);
// Every cell glyph (display sense) to UTF-8.
std::string glyphsToUtf8(std::string_view text);
// UTF-8 to code page 866; characters without a form become `replacement`.
// Malformed UTF-8 (kit/utf8.h: overlong, surrogate, above U+10FFFF, cut off)
// gives one `replacement` for each of its bytes, so no other form of "/" or
// NUL can come through.
Text fromUtf8(std::string_view utf8, char replacement = '?');

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c);

}  // namespace kit::cp866

namespace kit::literals {
// "Текст"_866: a UTF-8 source literal as code page 866 bytes.
inline Text operator""_866(const char* s, std::size_t n) { return cp866::fromUtf8({s, n}); }
}  // namespace kit::literals
