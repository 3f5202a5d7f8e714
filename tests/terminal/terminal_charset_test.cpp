// Which character sets the program can show its texts in, and how the
// glyphs reach an 8-bit terminal: its own byte, the line-drawing set for
// the box characters it lacks, plain ASCII where the terminal has none.
#include "terminal/terminal_charset.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "terminal/line_drawing.h"

namespace terminal {
namespace {

struct SetCase {
  const char* codeset;
  bool shown;
  bool utf8;
};

TEST(TerminalCharset, SetsThatHoldEveryCyrillicLetterInOneByteAreShown) {
  const SetCase cases[] = {
      {"UTF-8", true, true},       {"utf8", true, true},          {"ANSI_X3.4-1968", true, true},
      {"KOI8-R", true, false},     {"KOI8-U", true, false},       {"CP1251", true, false},
      {"IBM866", true, false},     {"ISO-8859-5", true, false},   {"ISO-8859-1", false, false},
      {"ISO-8859-15", false, false}, {"EUC-JP", false, false},    {"NO-SUCH-SET", false, false},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.codeset);
    const auto set = TerminalCharset::forCodeset(c.codeset);
    ASSERT_EQ(set.has_value(), c.shown);
    if (set) {
      EXPECT_EQ(set->utf8(), c.utf8);
    }
  }
}

TEST(TerminalCharset, TextAndTypedBytesGoThroughTheSet) {
  const auto koi8 = TerminalCharset::forCodeset("KOI8-R");
  ASSERT_TRUE(koi8);
  // "Да" in code page 866 (84 A0) is E4 C1 in KOI8-R; typed back it is UTF-8.
  EXPECT_EQ(koi8->text("\x84\xA0 ok"), "\xE4\xC1 ok");
  EXPECT_EQ(koi8->typed("\xE4\xC1 ok"), "Да ok");
  const auto cp1251 = TerminalCharset::forCodeset("CP1251");
  ASSERT_TRUE(cp1251);
  EXPECT_EQ(cp1251->text("\xCD\x84"), "?\xC4") << "a box line it lacks, then Д";
}

TEST(LineDrawing, BoxCharactersTheSetLacksGoThroughTheLineDrawingSet) {
  const LineDrawing vt100{"\x1b(0", "\x1b(B", "lqkxjm"};  // l->q, k->x, j->m: a remapped acsc
  const LineDrawing none{};
  const auto cp1251 = *TerminalCharset::forCodeset("CP1251");
  const auto koi8u = *TerminalCharset::forCodeset("KOI8-U");
  const GlyphTable drawn = glyphTableFor(cp1251, vt100);
  EXPECT_EQ(drawn.enter, "\x1b(0");
  EXPECT_EQ(drawn.leave, "\x1b(B");
  EXPECT_TRUE(drawn.drawn[0xDA]);
  EXPECT_EQ(drawn.bytes[0xDA], "q") << "┌ is VT100 l, which this terminal shows as q";
  EXPECT_EQ(drawn.bytes[0xC9], "q") << "╔ becomes the single corner";
  EXPECT_FALSE(drawn.drawn[0x84]);
  EXPECT_EQ(drawn.bytes[0x84], "\xC4") << "Д is the set's own";
  EXPECT_FALSE(drawn.drawn[0xC4]);
  EXPECT_EQ(drawn.bytes[0xC4], "-") << "─ (VT100 q) is not in this terminal's acsc: plain ASCII";
  const GlyphTable plain = glyphTableFor(cp1251, none);
  EXPECT_EQ(plain.bytes[0xDA], "+");
  EXPECT_EQ(plain.bytes[0xC4], "-");
  EXPECT_EQ(plain.bytes[0xB3], "|");
  EXPECT_EQ(std::count(plain.drawn.begin(), plain.drawn.end(), true), 0);
  // KOI8-U has the single lines but not every double one.
  const GlyphTable u = glyphTableFor(koi8u, vt100);
  EXPECT_FALSE(u.drawn[0xDA]);
  EXPECT_EQ(u.bytes[0xDA].size(), 1u) << "┌ is KOI8-U's own";
  EXPECT_TRUE(u.drawn[0xB8]);
  EXPECT_EQ(u.bytes[0xB8], "x") << "╕ (VT100 k) is not in KOI8-U (ї stands there)";
}

}  // namespace
}  // namespace terminal
