// How a PC text attribute is shown on a terminal with 16 (or more), 8 or no
// colours: pure arithmetic, kept apart from ncurses so it can be tested.
#pragma once

#include "kit/types.h"

namespace terminal {

enum class ColourMode {
  None,     // no colours: bold for bright text, reverse video for a background
  Eight,    // 8 colours: bright text in bold; 64 pairs, the pair for 7 on 0 is pair 0
  Sixteen,  // 16 or more: bright text in the terminal's bright colours
};

// The ANSI colour number of PC colour 0..15 (PC 1 blue = ANSI 4, 3 cyan = 6,
// 4 red = 1, 6 brown = 3; 8..15 the same plus 8).
int ansiColour(int pc);

struct CellStyle {
  int pair = 0;  // ncurses colour pair
  bool bold = false, blink = false, reverse = false;
};

CellStyle styleOf(kit::Byte attr, ColourMode mode);

// Pairs the mode uses, 1..pairCount() - 1, and the ANSI colours of each.
int pairCount(ColourMode mode);
struct PairColours {
  int foreground, background;
};
PairColours pairColours(int pair, ColourMode mode);

// The mode a terminal with these figures supports.
ColourMode colourModeFor(bool hasColours, int colours, int pairs);

}  // namespace terminal
