/*
 * Closes the owned descriptor at most once, even if close fails.
 */
#include "files/descriptor.h"

#include <unistd.h>

namespace files {

bool Descriptor::close() {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

}  // namespace files
