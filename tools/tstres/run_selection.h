// Which runs count, beyond what the store's query chooses: the endings
// (--ending end,time_limit,interrupted,none) and one attempt per person and
// test (--attempt first|last|all; the person is the respondent's name when
// one was given, else the login).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "commands.h"
#include "options.h"
#include "results/store.h"

namespace tstres {

enum class Attempt { All, First, Last };

struct RunSelection {
  Attempt attempt = Attempt::All;
  std::optional<std::set<std::string>> endings;  // the stored words, and "none"
  bool chooses(const results::RunRecord& run) const;
};

std::optional<RunSelection> readSelection(const Options& options, std::string& error);

// The runs the filter and the selection choose, oldest first, as readRuns
// walks them (a run that cannot be read is named on err and skipped).
// A first or last attempt is chosen among the runs of the endings asked
// for; the store is read twice then, and warned of once. Returns the runs
// skipped.
int readSelected(results::Store& store, const results::RunFilter& filter, const RunSelection& selection,
                 const results::RunVisit& visit, const std::string& command, const std::string& target,
                 std::ostream& err);

}  // namespace tstres
