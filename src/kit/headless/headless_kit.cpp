/*
 * Converts one full row of the kit's screen to UTF-8.
 */
#include "kit/headless/headless_kit.h"

#include "kit/cp866.h"

namespace kit::headless {

std::string HeadlessKit::row(int y) const {
  return cp866::glyphsToUtf8(kit.screen.readAt(ScreenWidth, y, 1));
}

}  // namespace kit::headless
