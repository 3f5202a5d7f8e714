/*
 * Claims a test for one respondent by recording the run's start in the store, unless an earlier
 * run counts against it. A store error, or no store at all, gives an empty result, which callers
 * must not read as a refusal.
 */
#include "shell/take_once.h"

#include "results/run_identity.h"
#include "results/store.h"

namespace shell {

OnceStart startOnce(const ResultsSetup& setup, const LoadedTest& test, const testrun::RunBegun& run,
                    results::Timestamp now) {
  if (!setup.target) return {};
  try {
    results::RunHeader header = runHeader(setup, test, run, results::newRunId(), now);
    std::stop_source stop;
    auto store = results::openStore(*setup.target, results::OpenMode::ReadWrite, stop.get_token());
    // Without a name every run of the login counts, as the refusal says.
    const results::OnceRule rule{!setup.respondent.empty()};
    if (!store->beginRunOnce(header, rule)) return {true, std::nullopt};
    // The open store travels with the header, so the run goes on in the connection that recorded
    // its start.
    return {false, BegunRun{std::move(header), std::move(store), stop}};
  } catch (const results::StoreError&) {
    return {};
  }
}

}  // namespace shell
