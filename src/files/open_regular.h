// Opening a program file (config.tst, a library, the results file): the open
// never waits, and only a regular file is taken. A named pipe would block an
// ordinary open until a writer or reader came, and a device (/dev/zero)
// would be read for ever.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/descriptor.h"

namespace files {

struct OpenedFile {
  Descriptor fd;
  int error = 0;            // errno of a failed open
  bool notRegular = false;  // there, but a pipe, a device, a socket or a directory
  bool directory = false;   // of those, a directory
  bool ok() const { return static_cast<bool>(fd); }
};

// open(2) with `flags` plus O_NONBLOCK, then fstat: what is not a regular
// file is closed again and reported; a regular one is returned with
// O_NONBLOCK cleared, so its reads and writes are the ordinary ones. A pipe
// opened for writing without a reader (ENXIO) counts as not regular.
OpenedFile openRegular(const std::string& path, int flags, mode_t mode = 0666);

}  // namespace files
