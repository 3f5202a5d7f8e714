// --once in take mode: the check and the run's start row in one step of the
// store, just before the run, so two sessions of one login cannot both
// pass it (docs/take.md, "Once only").
#pragma once

#include <optional>

#include "results/run_record.h"
#include "shell/results_wiring.h"
#include "testing/run_recorder.h"

namespace shell {

struct OnceStart {
  bool taken = false;              // refused: the test counts as taken
  std::optional<BegunRun> begun;   // the start, recorded; the run records on into it
};

// A store that cannot be reached refuses nothing: neither field is set, and
// the run goes on and records (or keeps locally) as always.
OnceStart startOnce(const ResultsSetup& setup, const LoadedTest& test, const testrun::RunBegun& run,
                    results::Timestamp now);

}  // namespace shell
