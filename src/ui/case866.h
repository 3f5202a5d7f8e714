// The string helpers of the user-interface components: the code page 866
// case conversions (kept in the kit, named here for the callers of this
// layer) and the split of a colour attribute.
#pragma once

#include "kit/case866.h"
#include "kit/types.h"

namespace ui {

using kit::lowerCase866;
using kit::upperCase866;

struct ColourParts {
  int text = 0;        // bits 0-3
  int background = 0;  // bits 4-6
  int blink = 0;       // bit 7
  friend bool operator==(const ColourParts&, const ColourParts&) = default;
};
ColourParts splitColour(kit::Byte attr);

}  // namespace ui
