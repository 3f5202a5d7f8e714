/*
 * Checks the way from a PC text attribute to terminal colours and back. styleOf turns an attribute
 * into a pair number with flags, and pairColours must then give the attribute's own colours in
 * ANSI numbering. The mode, chosen from the terminal's abilities, decides how the bright colours
 * are reached. No terminal is opened.
 */
#include "terminal/colour_map.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using terminal::ColourMode;

TEST(ColourMap, PcColoursTakeTheirAnsiNumbers) {
  // The PC has blue in bit 0 and red in bit 2, ANSI the reverse: 1 and 4 change places, as do 3
  // and 6. Bright colours add 8 on both sides.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal::ansiColour(pc), expected[pc]) << pc;
}

// Every attribute without blink must be told apart, and its pair must hold
// the attribute's own colours: on 16 colours directly, on 8 with bold for the
// bright half, within the 64 pairs an 8-colour terminal has.
TEST(ColourMap, EveryAttributeGetsItsOwnPairAndColours) {
  for (const ColourMode mode : {ColourMode::Sixteen, ColourMode::Eight}) {
    std::set<std::pair<int, bool>> seen;
    for (int attr = 0; attr < 128; ++attr) {
      const auto s = terminal::styleOf(static_cast<kit::Byte>(attr), mode);
      EXPECT_TRUE(seen.insert({s.pair, s.bold}).second) << "attr " << attr;
      EXPECT_GE(s.pair, 0);
      EXPECT_LT(s.pair, terminal::pairCount(mode));
      EXPECT_FALSE(s.blink);
      const int fg = attr & 15, bg = attr >> 4;
      const auto colours = terminal::pairColours(s.pair, mode);
      if (mode == ColourMode::Sixteen) {
        // Curses keeps pair 0 for the terminal's default colours.
        EXPECT_NE(s.pair, 0);
        EXPECT_EQ(colours.foreground, terminal::ansiColour(fg)) << attr;
      } else {
        EXPECT_EQ(colours.foreground, terminal::ansiColour(fg & 7)) << attr;
        EXPECT_EQ(s.bold, fg >= 8);
      }
      EXPECT_EQ(colours.background, terminal::ansiColour(bg)) << attr;
    }
  }
  EXPECT_EQ(terminal::styleOf(0x07, ColourMode::Eight).pair, 0);  // the terminal's default pair
  EXPECT_TRUE(terminal::styleOf(0x8F, ColourMode::Sixteen).blink);
}

TEST(ColourMap, ModeFollowsWhatTheTerminalHas) {
  EXPECT_EQ(terminal::colourModeFor(true, 256, 65536), ColourMode::Sixteen);
  EXPECT_EQ(terminal::colourModeFor(true, 16, 256), ColourMode::Sixteen);
  // Sixteen foregrounds on eight backgrounds need 128 pairs, so 64 pairs mean eight colours.
  EXPECT_EQ(terminal::colourModeFor(true, 16, 64), ColourMode::Eight);
  EXPECT_EQ(terminal::colourModeFor(true, 8, 64), ColourMode::Eight);
  EXPECT_EQ(terminal::colourModeFor(false, 0, 0), ColourMode::None);
  const auto mono = terminal::styleOf(0x7F, ColourMode::None);
  EXPECT_TRUE(mono.bold);
  EXPECT_TRUE(mono.reverse);
}

}  // namespace
