// The wall clock as a Timestamp: now, in local time with its offset.
#pragma once

#include "results/run_record.h"

namespace results {

Timestamp localNow();

}  // namespace results
