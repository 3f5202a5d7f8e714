// What stats and norms share: their options, the store read through the
// filters and the selection into one StatsBuilder, and the output.
#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "commands.h"
#include "item_stats.h"

namespace tstres {

enum class FigureFormat { Json, Csv };
using FigureWriter = std::function<void(std::ostream&, const std::vector<stats::TestStats>&, FigureFormat)>;

int runFigureCommand(const Command& command, const Args& args, std::ostream& out, std::ostream& err,
                     const FigureWriter& write);

}  // namespace tstres
