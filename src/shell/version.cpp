/*
 * Hands out TST_VERSION, without which the file does not compile.
 */
#include "shell/version.h"

#ifndef TST_VERSION
#error "TST_VERSION comes from the build (the project's version)"
#endif

namespace shell {

std::string_view programVersion() { return TST_VERSION; }

}  // namespace shell
