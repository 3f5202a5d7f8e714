// tstres watch: the only command on the terminal's screen, so the kit and
// the terminal backend are linked into the tool and not into the commands'
// library.
#pragma once

#include <vector>

#include "commands.h"

namespace tstres {

extern const Command watchCommand;
// The commands' table with watch.
std::vector<const Command*> commandsWithWatch();

}  // namespace tstres
