/*
 * Turns what goes wrong with a store, a single run or a command line into text on err and a value
 * the caller can act on: no store, a count of skipped runs, or the status Errors.
 */
#include "results/store_target.h"
#include "commands.h"

namespace tstres {

std::unique_ptr<results::Store> openForReading(const std::string& command, const std::string& target,
                                               std::ostream& err) {
  try {
    return results::openStore(target, results::OpenMode::ReadOnly);
  } catch (const results::StoreError& e) {
    err << "tstres " << command << ": " << results::shownTarget(target) << ": " << e.what() << "\n";
    return nullptr;
  }
}

int readRuns(results::Store& store, const results::RunFilter& filter, const results::RunVisit& visit,
             const std::string& command, const std::string& target, std::ostream& err) {
  int skipped = 0;
  // The count grows in the bad-run callback alone, so runs handed to visit leave it at 0.
  store.forEachRun(filter, visit, [&](const results::BadRun& bad) {
    ++skipped;
    err << "tstres " << command << ": warning: " << target << ": run " << bad.runId << " skipped: " << bad.reason
        << "\n";
  });
  return skipped;
}

int usageError(const Command& command, const std::string& reason, std::ostream& err) {
  err << "tstres " << command.name << ": " << reason << "\n" << command.help;
  return Errors;
}

}  // namespace tstres
