// The split of a colour attribute into its parts (the letter case of code
// page 866 is the kit's, kit/case866.h).
#pragma once

#include "kit/types.h"

namespace ui {

struct ColourParts {
  int text = 0;        // bits 0-3
  int background = 0;  // bits 4-6
  int blink = 0;       // bit 7
  friend bool operator==(const ColourParts&, const ColourParts&) = default;
};
ColourParts splitColour(kit::Byte attr);

}  // namespace ui
