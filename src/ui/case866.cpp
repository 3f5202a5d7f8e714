/*
 * Masks and shifts one byte apart: 0x9E gives text 14, background 1, blink 1.
 */
#include "ui/case866.h"

namespace ui {

ColourParts splitColour(kit::Byte attr) {
  return {attr & 0x0F, (attr >> 4) & 0x07, (attr >> 7) & 0x01};
}

}  // namespace ui
