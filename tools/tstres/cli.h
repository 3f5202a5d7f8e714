// The command line of tstres: the table of commands and the dispatcher, over
// streams, so tests drive it as the shell does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "commands.h"

namespace tstres {

// The commands in the order `tstres --help` lists them.
const std::vector<const Command*>& commandTable();

// args without the program name, over those commands (the tool itself adds
// watch, which alone needs the screen).
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::vector<const Command*>& commands = commandTable());

}  // namespace tstres
