// The colour dialog: three lists side by side (background, text colour,
// blink) and a sample line recoloured after every key.
#pragma once

#include <string_view>

#include "kit/kit.h"
#include "kit/types.h"

namespace config {

// Full screen, modal. Enter stores the colour built in `colour`; Esc, or no
// memory for the window, leaves it unchanged.
void colourDialog(kit::Kit& kit, std::string_view sample, kit::Byte& colour);

}  // namespace config
