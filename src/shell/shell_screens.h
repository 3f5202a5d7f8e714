// The small screens of the shell: the start-up splash, the about window and
// the key pause.
#pragma once

#include "shell/app_context.h"

namespace shell {

// Twelve boxes closing in, the presentation line and a beep, then the boxes
// vanishing from the outside in: about 2.6 s on the clock, not skippable.
// Leaves the whole screen as the active window, cleared in attribute 7.
void introSplash(kit::Kit& kit);
// The about window with the banner lines until a key is pressed. From the
// first call on, windows cast shadows and grow; only the first one sounds.
void showAbout(AppContext& ctx);
// The prompt at the cursor until a key is pressed; the prompt's row is then
// deleted and the cursor stands at the first column where it was.
void pauseForKey(kit::Kit& kit);
// Its prompt, "Для продолжения нажмите любую клавишу...".
kit::Text pausePrompt();

}  // namespace shell
