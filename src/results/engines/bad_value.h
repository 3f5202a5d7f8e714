// A value read from a store that does not belong where it is: the run it is
// in is skipped as bad (BadRun), the walk over the others goes on.
#pragma once

#include <string>

namespace results {

struct BadValue {
  std::string reason;
};

}  // namespace results
