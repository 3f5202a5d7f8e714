// Codes 21 and 22: the testing run and the last result viewed again.
#pragma once

#include "shell/commands.h"

namespace shell {

void installTestingCommands(Commands& commands);

}  // namespace shell
