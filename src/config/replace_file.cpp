#include "config/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kit/runtime_error.h"

namespace config {

namespace fs = std::filesystem;

namespace {

// The file a link names (the path itself when it is none, or dangles).
std::string targetOf(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::canonical(path, ec);
  return ec ? path : target.string();
}

// The permission bits a new file gets, or those of the file it replaces.
mode_t modeFor(const struct stat* old) {
  if (old != nullptr) return old->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The new file beside the old one, removed again unless it was renamed.
class NewFile {
 public:
  explicit NewFile(const std::string& target) {
    const fs::path p{target};
    std::string pattern = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) kit::throwRunTimeError(errno, true, target);
    path_ = name.data();
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes it; false (errno set) when the close reports a failed write.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void renamed() { path_.clear(); }

 private:
  int fd_ = -1;
  std::string path_;
};

bool directoryWritable(const std::string& file) {
  const fs::path dir = fs::path(file).parent_path();
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

// A device or a pipe is written where it is: there is no file to keep whole.
void writeInPlace(const std::string& path, const ContentWriter& write) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) kit::throwRunTimeError(errno, true, path);
  const bool written = write(fd);
  const int err = errno;
  if (::close(fd) != 0 && written) kit::throwRunTimeError(errno, true, path);
  if (!written) kit::throwRunTimeError(err, true, path);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void replaceFile(const std::string& path, std::string_view contents) {
  replaceFile(path, [contents](int fd) { return writeAll(fd, contents); });
}

void replaceFile(const std::string& path, const ContentWriter& write, InPlace inPlace) {
  if (path.empty()) kit::throwRunTimeError(ENOENT, true, path);
  const std::string target = targetOf(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) kit::throwRunTimeError(EISDIR, true, path);
  if (exists && ::access(target.c_str(), W_OK) != 0) kit::throwRunTimeError(errno, true, path);
  if (exists && !S_ISREG(old.st_mode)) return writeInPlace(target, write);
  if (exists && inPlace == InPlace::WhenDirectoryIsClosed && !directoryWritable(target))
    return writeInPlace(target, write);

  NewFile file(target);
  const auto fail = [&] { kit::throwRunTimeError(errno, true, path); };
  if (::fchmod(file.fd(), modeFor(exists ? &old : nullptr)) != 0) fail();
  if (!write(file.fd())) fail();
  if (::fsync(file.fd()) != 0) fail();
  if (!file.close()) fail();
  if (::rename(file.path().c_str(), target.c_str()) != 0) fail();
  file.renamed();
}

}  // namespace config
