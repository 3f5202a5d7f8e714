#include "results/store.h"

namespace results {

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
  });
  return found;
}

ChangeMark Store::forEachChangedRun(const RunFilter& filter, ChangeMark,
                                   const std::function<void(const RunRecord&)>& visit) {
  forEachRun(filter, visit);
  return {};
}

}  // namespace results
