/*
 * Wraps a descriptor in a stdio stream, giving up its ownership only once fdopen has succeeded.
 */
#include "files/stdio_file.h"

#include <cerrno>

namespace files {

FilePtr streamOf(Descriptor fd, const char* mode) {
  FilePtr stream(::fdopen(fd.get(), mode));
  if (!stream) {
    const int error = errno;
    fd.reset();
    errno = error;
    return stream;
  }
  static_cast<void>(fd.release());
  return stream;
}

}  // namespace files
