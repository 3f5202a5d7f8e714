// The commands the shell and the option toggles provide themselves.
#pragma once

#include "shell/commands.h"

namespace shell {

// 42 load the configuration, 43 save it, 45 clear the log window.
void installShellCommands(Commands& commands);
// 23, 24, 31, 32, 34: flip an option; the open submenu shows the new text.
void installToggleCommands(Commands& commands);

}  // namespace shell
