#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/full_name.h"
#include "files/temporary_files.h"
#include "files/write_all.h"
#include "kit/runtime_error.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// A rename is on the disk only once its directory is.
int syncDirectory(const std::string& file) {
  const Descriptor dir(::open(directoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return errno;
  // Some file systems cannot flush a directory; the rename itself is done.
  if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return errno;
  return 0;
}

// A device, a pipe, or a file in a directory closed to new files, written
// where it is. The open never waits (a pipe without a reader fails with
// ENXIO); unless told to wait, O_NONBLOCK stays, so a pipe that nobody reads
// or that is full fails instead of waiting.
int writeInPlace(const std::string& path, const ContentWriter& write, bool truncate, PipeWait pipeWait) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0)));
  if (!fd) return errno;
  if (pipeWait == PipeWait::ForTheReader) {
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  }
  if (!write(fd.get())) return errno;
  if (!fd.close()) return errno;
  return 0;
}

}  // namespace

std::string linkTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

mode_t replacementMode(const std::string& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  return 0666 & ~currentUmask();
}

mode_t currentUmask() {
  // Linux reports it as "Umask:\t0022" (since 4.7).
  const Descriptor fd(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  std::string status(4096, '\0');
  const ssize_t n = fd ? ::read(fd.get(), status.data(), status.size()) : -1;
  status.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  const auto at = status.find("\nUmask:");
  if (at == std::string::npos) return 022;  // the usual one; /proc is not mounted
  return static_cast<mode_t>(std::strtoul(status.c_str() + at + 8, nullptr, 8)) & 0777;
}

Replacement::Replacement(std::string target) : target_(std::move(target)) {
  removeStaleTemporaries(target_, "");
  const std::string pattern = temporaryPattern(target_, "");
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkostemp fills in the X's in place, so it needs a writable buffer that ends in a null.
  name.push_back('\0');
  fd_ = Descriptor(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd_) {
    error_ = errno;
    return;
  }
  path_ = name.data();
}

Replacement::~Replacement() {
  fd_.reset();
  if (!path_.empty()) ::unlink(path_.c_str());
}

void Replacement::keepOwner(uid_t owner, gid_t group) {
  // Only root gives a file away; a member may still give it its group.
  if (::fchown(fd_.get(), owner, group) != 0) static_cast<void>(::fchown(fd_.get(), static_cast<uid_t>(-1), group));
}

int Replacement::commit(mode_t mode, Flush flush) {
  if (!fd_) return error_ != 0 ? error_ : EBADF;
  const bool toDisk = flush == Flush::ToTheDisk;
  // After any fchown, which clears the set-id bits.
  if (::fchmod(fd_.get(), mode) != 0) return errno;
  // The contents must reach the disk before the rename does, or a power failure could leave the
  // target's name on incomplete data.
  if (toDisk && ::fsync(fd_.get()) != 0) return errno;
  if (!fd_.close()) return errno;
  if (::rename(path_.c_str(), target_.c_str()) != 0) return errno;
  // The temporary's name is gone after the rename; an empty path_ keeps the destructor from
  // unlinking it.
  path_.clear();
  return toDisk ? syncDirectory(target_) : 0;
}

int tryReplaceFile(const std::string& path, const ContentWriter& write, InPlace inPlace, Flush flush,
                   PipeWait pipeWait) {
  if (path.empty()) return ENOENT;
  const std::string target = linkTarget(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  if (exists && ::access(target.c_str(), W_OK) != 0) return errno;
  if (exists && !S_ISREG(old.st_mode)) return writeInPlace(target, write, false, pipeWait);
  if (exists && inPlace == InPlace::WhenDirectoryIsClosed && !directoryWritable(target))
    return writeInPlace(target, write, true, pipeWait);

  Replacement file(target);
  if (!file.ok()) return file.error();
  if (!write(file.fd())) return errno;
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) file.keepOwner(old.st_uid, old.st_gid);
  return file.commit(exists ? (old.st_mode & 07777) : replacementMode(target), flush);
}

void replaceFile(const std::string& path, std::string_view contents) {
  replaceFile(path, [contents](int fd) { return writeAll(fd, contents); });
}

void replaceFile(const std::string& path, const ContentWriter& write, InPlace inPlace, Flush flush) {
  if (const int error = tryReplaceFile(path, write, inPlace, flush); error != 0)
    kit::throwRunTimeError(error, true, path);
}

}  // namespace files
