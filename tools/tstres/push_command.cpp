/*
 * Copies the runs of one store into another. The source is opened before the target, so an
 * unreadable source ends the command before the target is touched. Each run read goes straight to
 * insertRun, whose result decides whether it counts as sent or as already there.
 */
#include "results/store_target.h"
#include "commands.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres push SRC TARGET\n"
    "Sends every run of the store SRC (an SQLite file) to the store TARGET (a\n"
    "PostgreSQL server, or any store), by run id: pushing again adds nothing, and\n"
    "a run TARGET holds only in part (cut off when its server went away) is\n"
    "completed. Pushing needs only the writer's right to insert.\n"
    "Exit status: 0 pushed, 1 pushed but for runs that cannot be read (each named\n"
    "on the standard error), 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  // With both sets empty, a word starting with a dash is refused, except "-" and "--".
  const auto options = readOptions(args, {{}, {}}, error);
  if (!options) return usageError(pushCommand, error, err);
  if (options->operands.size() != 2) return usageError(pushCommand, "give SRC and TARGET", err);
  const std::string& sourceName = options->operands[0];
  const std::string& targetName = options->operands[1];
  const auto source = openForReading("push", sourceName, err);
  if (!source) return Errors;
  // Declared outside the try so that it outlives it; the catch covers only the opening.
  std::unique_ptr<results::Store> target;
  try {
    target = results::openStore(targetName, results::OpenMode::ReadWrite);
  } catch (const results::StoreError& e) {
    err << "tstres push: " << results::shownTarget(targetName) << ": " << e.what() << "\n";
    return Errors;
  }
  int sent = 0, present = 0;
  const int skipped = readRuns(*source, {}, [&](const results::RunRecord& run) {
    (target->insertRun(run) ? sent : present) += 1;
  }, "push", sourceName, err);
  out << results::shownTarget(sourceName) << ": " << sent << " runs sent, " << present << " already there\n";
  // Runs already there are no warning; only unreadable ones change the exit status.
  return skipped > 0 ? Warnings : Clean;
}

}  // namespace

const Command pushCommand{"push", "push SRC TARGET                   an SQLite store's runs to a server", help, run};

}  // namespace tstres
