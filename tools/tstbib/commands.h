// The commands behind the dispatcher; each gets its own arguments.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"
#include "compiler.h"
#include "kit/types.h"

namespace tstbib {

using Args = std::vector<std::string>;

int buildCommand(const Args& args, std::ostream& out, std::ostream& err);
int dumpCommand(const Args& args, std::ostream& out, std::ostream& err);
int listCommand(const Args& args, std::ostream& out, std::ostream& err);
int checkCommand(const Args& args, std::ostream& out, std::ostream& err);
int runCommand(const Args& args, std::ostream& out, std::ostream& err);
int previewCommand(const Args& args, std::ostream& out, std::ostream& err);
int importCommand(const Args& args, std::ostream& out, std::ostream& err);
int tableCommand(const Args& args, std::ostream& out, std::ostream& err);

// Shared by the commands.
std::optional<Bytes> readLibraryFile(const std::string& path, std::ostream& err);
std::optional<int> numberArgument(const std::string& text, int low, int high);
// Why the program would not load a library built from sources, if it would not.
std::optional<std::string> refusedLibrary(const Bytes& library, const std::string& name);
// Lines the program's scan wrote, in UTF-8, counters left out.
std::vector<std::string> logLines(const std::string& cp866Log);

}  // namespace tstbib
