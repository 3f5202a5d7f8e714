// Codes 21 and 22: the testing run and the last result viewed again.
#pragma once

#include <optional>

#include "kit/types.h"
#include "shell/commands.h"
#include "shell/results_wiring.h"
#include "testing/run_recorder.h"

namespace shell {

struct RunOutcome {
  std::optional<testrun::RunEnding> ending;  // nothing when no run started (no test loaded)
  bool notRecorded = false;                  // a store was named and the log says why it failed
};

// The run of the loaded test, recorded when a store is named. `nameLine`
// goes into the results file before the result (empty: none).
// `begun`: the run's start, recorded already (--once). `fileAtResult`: the
// results file is written as soon as the result is built (take mode).
RunOutcome runLoadedTest(AppContext& ctx, const kit::Text& nameLine, std::optional<BegunRun> begun = std::nullopt,
                         bool fileAtResult = false);

void installTestingCommands(Commands& commands);

}  // namespace shell
