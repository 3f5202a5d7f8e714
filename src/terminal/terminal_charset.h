// The character set of the terminal, as the locale of the environment names
// it (LC_ALL, LC_CTYPE, LANG; nl_langinfo(CODESET)). UTF-8 gets UTF-8. A set
// of one byte per character that holds every Cyrillic letter of code page 866
// (KOI8-R, KOI8-U, CP1251, CP866, ISO-8859-5, ...) gets its own bytes,
// converted through iconv; what it lacks is left to the caller (the frame
// writer draws lines through the terminal's line-drawing set). Any other set
// cannot show the program's texts. The C (POSIX) locale, what a process gets
// when nothing is set, says nothing about the terminal: it counts as UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kit/types.h"

namespace terminal {

// The codeset the environment's locale names; the process's own LC_CTYPE is
// put back. When the locale is not installed, the part of its name after the
// dot (ru_RU.KOI8-R: KOI8-R).
std::string environmentCodeset();

class TerminalCharset {
 public:
  // Nothing when the set cannot show the program's texts.
  static std::optional<TerminalCharset> forCodeset(const std::string& codeset);

  bool utf8() const { return utf8_; }
  const std::string& name() const { return name_; }
  // The set's byte for the PC glyph of b (0x80..0xFE: code page 866), or
  // nothing when the set lacks it. Only for an 8-bit set.
  std::optional<char> glyph(kit::Byte b) const { return glyphs_[b]; }
  // Code page 866 text as the terminal shows it; "?" for what the set lacks.
  std::string text(std::string_view cp866) const;
  // Bytes typed on the terminal as UTF-8, as the key decoder reads them.
  std::string typed(std::string_view bytes) const;

 private:
  bool utf8_ = true;
  std::string name_;
  std::array<std::optional<char>, 256> glyphs_{};
  std::array<std::string, 128> typedHigh_{};  // the UTF-8 of bytes 0x80..0xFF
};

}  // namespace terminal
