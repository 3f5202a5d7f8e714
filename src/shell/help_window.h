// What F1 shows: a framed window in the program's colours with the keys of
// the place it was pressed in; any key closes it and the screen is as it was,
// cell for cell, the cursor and the text window too.
#pragma once

#include <string_view>
#include <vector>

#include "kit/types.h"
#include "shell/app_context.h"

namespace shell {

// The help lines of a place the program names (kit::Help::Place); empty for
// one it does not know.
std::vector<kit::Text> helpLines(std::string_view place);

// Makes F1 show the help of the place it is pressed in.
void installHelp(AppContext& ctx);

}  // namespace shell
