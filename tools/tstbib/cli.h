// The command line of tstbib: one function per command, over streams, so
// tests drive it as the shell does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tstbib {

enum ExitStatus { Clean = 0, Warnings = 1, Errors = 2 };

// args without the program name.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tstbib
