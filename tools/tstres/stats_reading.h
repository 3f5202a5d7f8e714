// What stats and norms share: their options, the store read through the
// filters and the selection into one StatsBuilder, and the output.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "item_stats.h"

namespace tstres {

using FigureJson = nlohmann::ordered_json (*)(const std::vector<stats::TestStats>&);
using FigureCsv = void (*)(std::ostream&, const std::vector<stats::TestStats>&);

// The command over its arguments: the figures as JSON (the default) or CSV.
int runFigureCommand(const Command& command, const Args& args, std::ostream& out, std::ostream& err,
                     FigureJson json, FigureCsv csv);

}  // namespace tstres
