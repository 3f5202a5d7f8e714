/*
 * Opens without waiting, then judges the file by fstat on the open descriptor, so the file tested
 * is the very one returned. On the early returns the local owner closes it.
 */
#include "files/open_regular.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace files {

OpenedFile openRegular(const std::string& path, int flags, mode_t mode) {
  OpenedFile out;
  if (path.empty()) {
    out.error = ENOENT;
    return out;
  }
  Descriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd) {
    out.error = errno;
    out.directory = out.error == EISDIR;
    out.notRegular = out.error == ENXIO || out.directory;
    return out;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    out.error = errno;
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.notRegular = true;
    out.directory = S_ISDIR(st.st_mode);
    // The open succeeded, so errno holds no reason and a fitting code is set by hand.
    out.error = out.directory ? EISDIR : ENXIO;
    return out;
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  // Only O_NONBLOCK is taken out, so a flag such as O_APPEND stays in force.
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    out.error = errno;
    return out;
  }
  out.fd = std::move(fd);
  return out;
}

}  // namespace files
