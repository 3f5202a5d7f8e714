// One run whole as `tstres show` prints it: the header, the answers with
// their times, and for an ended run its totals, ranges and result lines.
#pragma once

#include <ostream>

#include "results/run_record.h"

namespace tstres {

void writeRun(std::ostream& out, const results::RunRecord& run);

}  // namespace tstres
