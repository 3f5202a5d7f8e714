/*
 * Keeps bytes in a nameless temporary file: append adds at the end, readAt fetches from any
 * offset, and failures are thrown as ScratchError with the directory.
 */
#include "files/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "files/write_all.h"

namespace files {
namespace {

std::string scratchDirectory() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? dir : "/tmp";
}

// O_TMPFILE where the file system has it; else a named file unlinked at once.
Descriptor openScratch(const std::string& dir) {
  Descriptor fd(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd) return fd;
  std::string name = dir + "/.tstres-scratch.XXXXXX";
  fd = Descriptor(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) throw ScratchError(errno, dir);
  ::unlink(name.c_str());
  return fd;
}

}  // namespace

// directory_ is declared before fd_, so it is ready when openScratch uses it.
ScratchFile::ScratchFile() : directory_(scratchDirectory()), fd_(openScratch(directory_)) {}

void ScratchFile::append(std::string_view bytes) {
  if (!writeAll(fd_.get(), bytes)) throw ScratchError(errno, directory_);
  // Reached only after the whole write, so size_ leaves out a failed append.
  size_ += static_cast<std::int64_t>(bytes.size());
}

std::size_t ScratchFile::readAt(std::int64_t offset, char* into, std::size_t count) const {
  std::size_t got = 0;
  while (got < count) {
    // pread does not move the file position, so the next append still goes to the end.
    const ssize_t n = ::pread(fd_.get(), into + got, count - got, offset + static_cast<std::int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ScratchError(errno, directory_);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace files
