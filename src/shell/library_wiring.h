// Codes 11 and 12: the library command and the test command.
#pragma once

#include "library/library_commands.h"
#include "shell/commands.h"

namespace shell {

// What the library commands work with, from the program's state.
library::LibraryCommandContext libraryContext(AppContext& ctx);

void installLibraryCommands(Commands& commands);

}  // namespace shell
