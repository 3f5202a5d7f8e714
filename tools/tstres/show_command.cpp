/*
 * Prints one run of a store, chosen by its id. The arguments are checked before the store is
 * opened, and the run is loaded before anything is written, so a missing run leaves the output
 * stream untouched and is reported on the error stream. A store that does not open and a run that
 * is not found both end in Errors.
 */
#include "results/store_target.h"
#include "commands.h"
#include "show_text.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres show DB RUN_ID\n"
    "The run's header (who, when, where, which test), its answers in the order\n"
    "given with the time of each since the start, the totals, the matched ranges\n"
    "and the result lines as the screen showed them.\n"
    "Exit status: 0 shown, 2 errors (no such run among them).\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = readOptions(args, {}, error);
  if (!options) return usageError(showCommand, error, err);
  if (options->operands.size() != 2) return usageError(showCommand, "give a store and a run id", err);
  const std::string& target = options->operands[0];
  const std::string& id = options->operands[1];
  const auto store = openForReading("show", target, err);
  if (!store) return Errors;
  const auto record = store->loadRun(id);
  if (!record) {
    err << "tstres show: " << results::shownTarget(target) << " holds no run " << id << "\n";
    return Errors;
  }
  writeRun(out, *record);
  return Clean;
}

}  // namespace

const Command showCommand{"show", "show DB RUN_ID                    one run whole", help, run};

}  // namespace tstres
