#include "kit/headless/headless_kit.h"

#include "kit/cp866.h"

namespace kit::headless {

std::string HeadlessKit::row(int y) const {
  std::string out;
  for (int x = 1; x <= ScreenWidth; ++x) cp866::appendUtf8(out, cp866::glyph(kit.screen.cell(x, y).ch));
  return out;
}

}  // namespace kit::headless
