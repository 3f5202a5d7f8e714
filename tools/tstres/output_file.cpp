/*
 * Writes a file by way of a temporary one. The constructor creates and opens the temporary file,
 * the caller fills stream(), and commit() flushes the text to disk and renames it over the target.
 * An object destroyed without a successful commit() removes the temporary file instead.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tstres {
namespace {

std::runtime_error failure(const std::string& what, const std::filesystem::path& path) {
  return std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
  // rename() works only within one file system, hence the target's own directory: out/a.html is
  // written as out/.a.html.XXXXXX, with the X's filled in by mkstemp.
  std::string name = (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
                     ("." + target.filename().string() + ".XXXXXX");
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw failure("write beside", target);
  // The new file gets the permissions a newly created file would have.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temporary_ = name;
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    // A constructor that throws gets no destructor call, so the file made above is removed here.
    std::filesystem::remove(temporary_);
    throw failure("write", temporary_);
  }
}

OutputFile::~OutputFile() {
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void OutputFile::commit() {
  // close() flushes, and a failure of an earlier write stays in the stream's state, so one check
  // covers both.
  stream_.close();
  if (stream_.fail()) throw failure("write", temporary_);
  // The text on disk before the name points at it.
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0) ::close(fd);
    throw failure("write", temporary_);
  }
  ::close(fd);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw failure("replace", target_);
  committed_ = true;
}

}  // namespace tstres
