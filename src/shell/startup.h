// The start-up steps, in their fixed order.
#pragma once

#include "shell/app_context.h"

namespace shell {

constexpr std::size_t MinLargestBlock = 256000;

// Take mode starts without the splash, the main menu, the about window and
// the library prompt; every other step is the same.
enum class StartForm { Menu, Take };

// Everything up to the main loop. False when the memory check refused the
// start: the two English lines are on the screen, nothing else happens.
bool startUp(AppContext& ctx, StartForm form = StartForm::Menu);

// Step 4: option defaults and their texts, today's date, no test loaded, no
// result lines, an empty library table.
void prepareRun(AppContext& ctx);

}  // namespace shell
