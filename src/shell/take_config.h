// config.tst in take mode: take mode never saves it, and a class must never
// stop on it. A file that is missing, cannot be read, is not a regular file,
// is too large or has a line the load rejects is passed over: every colour
// keeps its default, and one line in the log says why (docs/take.md).
#pragma once

#include <optional>

#include "kit/types.h"
#include "shell/app_context.h"

namespace shell {

// The load, on the plain screen as always; the line for the log window when
// the file was passed over.
std::optional<kit::Text> loadConfigForTake(AppContext& ctx);

}  // namespace shell
