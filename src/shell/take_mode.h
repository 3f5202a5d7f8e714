// Take mode: one test of one library straight from the command line, with
// nothing else of the program reachable. Checked before the screen is
// taken, then run through the program's own start-up, load, build and
// testing run (docs/take.md).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "files/disk_path.h"
#include "kit/types.h"
#include "library/file_identity.h"
#include "shell/app_context.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/results_wiring.h"

namespace shell {

struct TakePlan {
  files::DiskPath library;  // absolute
  int testNumber = 0;       // as the pick list numbers it
  // The version of the file that was scanned: a take runs the test of that
  // version, or none (a library replaced before the load is refused).
  std::optional<library::FileIdentity> scanned;
};

// Before the screen: the library is scanned (its lines kept off the screen)
// and the test looked for by number or by title (the first of that title).
// The plan, or the message for standard error.
std::variant<TakePlan, std::string> planTake(const TakeOptions& take, const ResultsSetup& setup);

// The respondent line of the results file for a name (code page 866).
kit::Text respondentLine(const kit::Text& name);

// The name window: the name typed (code page 866, trimmed), or nothing after
// Esc. An empty name is refused with a beep.
std::optional<kit::Text> askRespondentName(AppContext& ctx);

// The whole use in take mode, from start-up to the exit status.
Ending runTake(AppContext& ctx, const TakeOptions& take, const TakePlan& plan);

}  // namespace shell
