// Codes 11 and 12: the library command and the test command.
#pragma once

#include "shell/commands.h"

namespace shell {

void installLibraryCommands(Commands& commands);

}  // namespace shell
