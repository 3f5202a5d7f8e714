// The program's name and version, and the texts built from them.
#pragma once

#include <array>

#include "kit/types.h"

namespace shell {

// Written after the program ends and shown in the about window:
// the name and version, then a line of at most 38 columns.
std::array<kit::Text, 2> bannerLines();
// The splash's 34-column line, filling the inside of its innermost box.
kit::Text presentationLine();

}  // namespace shell
