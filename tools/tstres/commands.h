// The commands of tstres: each a name, its help and a function over its own
// arguments and the two streams, so tests drive them as the shell does.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "options.h"
#include "results/store.h"

namespace tstres {

enum ExitStatus { Clean = 0, Warnings = 1, Errors = 2 };

struct Command {
  const char* name;
  const char* synopsis;  // its line in `tstres --help`
  const char* help;      // `tstres NAME --help`
  int (*run)(const Args& args, std::ostream& out, std::ostream& err);
};

extern const Command listCommand;
extern const Command showCommand;
extern const Command exportCommand;
extern const Command mergeCommand;
extern const Command pushCommand;
extern const Command flushCommand;
extern const Command initCommand;
extern const Command statsCommand;
extern const Command normsCommand;
extern const Command retakeCommand;

// A store to read, or nothing with the reason written to err.
std::unique_ptr<results::Store> openForReading(const std::string& command, const std::string& target,
                                               std::ostream& err);
// Walks the runs of a store; a run that cannot be read (a bad value in a
// store written elsewhere) is skipped with a warning on err naming it and
// the store, and the walk goes on. Returns the runs skipped: a command that
// skipped any ends with Warnings.
int readRuns(results::Store& store, const results::RunFilter& filter, const results::RunVisit& visit,
             const std::string& command, const std::string& target, std::ostream& err);
// The usage error: the reason, then the command's help, on err.
int usageError(const Command& command, const std::string& reason, std::ostream& err);

}  // namespace tstres
