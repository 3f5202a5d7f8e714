/*
 * Builds these Store operations on insertRun and the forEachRun that takes a handler for bad runs.
 * They differ in that handler: throw, pass to the caller, or ignore.
 */
#include "results/store.h"

namespace results {

std::string badRunText(const BadRun& bad) { return "запуск " + bad.runId + ": " + bad.reason; }

void Store::forEachRun(const RunFilter& filter, const RunVisit& visit) {
  forEachRun(filter, visit, [](const BadRun& bad) { throw StoreError(badRunText(bad)); });
}

// The incoming mark is ignored, so the visit is not narrowed to changes, and the mark returned is
// a default one.
ChangeMark Store::forEachChangedRun(const RunFilter& filter, ChangeMark, const RunVisit& visit,
                                   const BadRunVisit& skipped) {
  forEachRun(filter, visit, skipped);
  return {};
}

// Runs go in one by one; if insertRun throws, the results gathered for earlier runs are lost.
std::vector<bool> Store::insertRuns(const std::vector<RunRecord>& runs) {
  std::vector<bool> added;
  added.reserve(runs.size());
  for (const RunRecord& run : runs) added.push_back(insertRun(run));
  return added;
}

// A run stopped by the time limit counts as completed; an interrupted or unended one does not.
bool Store::hasCompletedRun(const std::string& librarySha256, int testNumber, const std::string& login,
                            const std::optional<std::string>& respondent) {
  RunFilter filter;
  filter.login = login;
  filter.respondent = respondent;
  bool found = false;
  forEachRun(filter, [&](const RunRecord& run) {
    if (run.header.librarySha256 == librarySha256 && run.header.testNumber == testNumber && run.end &&
        run.end->ending != Ending::Interrupted)
      found = true;
  }, [](const BadRun&) {});
  return found;
}


}  // namespace results
