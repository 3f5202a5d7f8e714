#include "terminal/colour_map.h"

#include <array>

namespace terminal {
namespace {

// 8-colour pairs: index bg * 8 + fg, with the indices of 0 on 0 and 7 on 0
// swapped so that light grey on black, the PC's normal text, is pair 0 (the
// terminal's default colours) and the 63 others fit in 64 pairs.
int eightColourPair(int fg, int bg) {
  const int index = bg * 8 + fg;
  return index == 7 ? 0 : index == 0 ? 7 : index;
}

}  // namespace

int ansiColour(int pc) {
  constexpr std::array<int, 8> base{0, 4, 2, 6, 1, 5, 3, 7};
  return base[pc & 7] + (pc & 8);
}

CellStyle styleOf(kit::Byte attr, ColourMode mode) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellStyle s;
  s.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColourMode::Sixteen:
      s.pair = 1 + bg * 16 + fg;
      break;
    case ColourMode::Eight:
      s.pair = eightColourPair(fg & 7, bg);
      s.bold = fg >= 8;
      break;
    case ColourMode::None:
      s.bold = fg >= 8;
      s.reverse = bg != 0;
      break;
  }
  return s;
}

int pairCount(ColourMode mode) {
  switch (mode) {
    case ColourMode::Sixteen: return 1 + 8 * 16;
    case ColourMode::Eight: return 64;
    case ColourMode::None: return 0;
  }
  return 0;
}

PairColours pairColours(int pair, ColourMode mode) {
  if (mode == ColourMode::Sixteen) {
    const int index = pair - 1;
    return {ansiColour(index % 16), ansiColour(index / 16)};
  }
  const int index = pair == 7 ? 0 : pair == 0 ? 7 : pair;
  return {ansiColour(index % 8), ansiColour(index / 8)};
}

ColourMode colourModeFor(bool hasColours, int colours, int pairs) {
  if (!hasColours || colours < 8 || pairs < 64) return ColourMode::None;
  if (colours >= 16 && pairs >= pairCount(ColourMode::Sixteen)) return ColourMode::Sixteen;
  return ColourMode::Eight;
}

}  // namespace terminal
