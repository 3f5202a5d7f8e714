/*
 * Sends the locally spooled runs on and reports how it went: problems line by line on err, the
 * three counts on out. The sending itself is flushSpool's; run only finds the spool directory from
 * the environment, passes on an optional target and turns the report into an exit status.
 */
#include <cstdlib>

#include "commands.h"
#include "results/spool.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres flush [TARGET]\n"
    "Sends the runs kept in the local spool ($XDG_STATE_HOME/tst/spool, else\n"
    "~/.local/state/tst/spool) to the store each was meant for, or all to TARGET,\n"
    "and removes those that landed. A run is sent once: one the store holds\n"
    "already (sent by an earlier flush or start) is recognised by its run id and\n"
    "adds nothing. Runs whose target cannot be reached stay in the spool. A run\n"
    "its store refuses for what it holds is set aside as RUN_ID.refused with the\n"
    "reason, reported at every flush, and not sent again (rename it to\n"
    "RUN_ID.run to try once more); the other runs go on. tst sends the spool by\n"
    "itself at every start.\n"
    "Exit status: 0 all sent, 1 some kept (the reasons on standard error), 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = readOptions(args, {{}, {}}, error);
  if (!options) return usageError(flushCommand, error, err);
  if (options->operands.size() > 1) return usageError(flushCommand, "give at most one target", err);
  const auto dir = results::spoolDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  if (!dir) {
    err << "tstres flush: no spool: neither XDG_STATE_HOME nor HOME names a directory\n";
    return Errors;
  }
  std::optional<std::string> target;
  // Left empty without an operand, which lets each run go to the store it was meant for.
  if (!options->operands.empty()) target = options->operands[0];
  const results::FlushReport report = results::flushSpool(*dir, target);
  for (const std::string& p : report.problems) err << "tstres flush: " << p << "\n";
  out << report.sent << " runs sent, " << report.already << " already there, " << report.kept << " kept\n";
  // A reported problem is enough for Warnings even with a kept count of 0, so status 1 can follow
  // a line that ends in "0 kept".
  return report.kept > 0 || !report.problems.empty() ? Warnings : Clean;
}

}  // namespace

const Command flushCommand{"flush", "flush [TARGET]                    send the runs kept locally", help, run};

}  // namespace tstres
