// tstres report: the runs of a store as one HTML page of figures and charts.
#pragma once

#include "commands.h"

namespace tstres {

extern const Command reportCommand;

}  // namespace tstres
