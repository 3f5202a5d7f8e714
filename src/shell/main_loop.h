// The main loop: the menu gives a code and a key; the shell keys act, the
// code is dispatched, and the loop ends after a confirmed exit.
#pragma once

#include "shell/app_context.h"

namespace shell {

// Returns once the user has confirmed leaving.
void mainLoop(AppContext& ctx);
// "Вы хотите уйти? " with the yes/no dialog at the cursor; true for "Yes".
// The question stays in the log and the next message starts on the next row.
bool exitConfirmation(AppContext& ctx);

}  // namespace shell
