// The yes/no dialog: "Yes" and " No" in a six-cell window at a given place.
#pragma once

#include "kit/kit_fwd.h"
#include "kit/types.h"

namespace ui {

namespace choice {
constexpr int Escaped = 0, Yes = 1, No = 2;
}

// Shows "Yes" at column x and " No" at x + 3 of row y (absolute) and lets the
// user choose: the hot keys Y and N choose at once, Left/Right switch, Home
// and End pick the first and the second, Enter takes the highlighted one.
// Returns 1 "Yes", 2 " No", or 0 for Esc or when the window cannot be made.
// The screen under the window is put back.
int choiceDialog(kit::Kit& kit, int x, int y, kit::Byte normalAttr, kit::Byte selectedAttr,
                 int initialChoice);

}  // namespace ui
