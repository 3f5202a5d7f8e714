// One run as one JSON object, the line of `tstres export --format jsonl`:
// the run's one encoding, which the spool keeps too (results/run_json.h).
#pragma once

#include "results/run_json.h"

namespace tstres {

using results::runJson;

}  // namespace tstres
