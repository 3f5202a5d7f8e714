/*
 * Turns the two build-supplied macros into functions, so callers read the values compiled in here.
 */
#include "version/version.h"

#if !defined(TST_VERSION) || !defined(TST_BUILD_IDENTITY)
#error "TST_VERSION and TST_BUILD_IDENTITY come from the build"
#endif

namespace version {

std::string_view programVersion() { return TST_VERSION; }

std::string_view buildIdentity() { return TST_BUILD_IDENTITY; }

}  // namespace version
