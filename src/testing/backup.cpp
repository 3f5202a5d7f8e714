#include "testing/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "files/disk_path.h"
#include "files/file_exists.h"
#include "files/full_name.h"
#include "files/open_regular.h"
#include "files/replace_file.h"
#include "kit/case866.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"

namespace testrun {
namespace {

constexpr std::size_t PieceSize = 32 * 1024;

bool isDeviceName(const kit::Text& lowered) {
  return lowered == "con" || lowered == "prn" || lowered == "nul";
}

// The backup may be the file itself (x.bak); copying it onto itself would
// empty it before it is read.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

std::uintmax_t sizeOf(int fd, const std::string& what) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) kit::throwRunTimeError(errno, false, what);
  return static_cast<std::uintmax_t>(st.st_size);
}

// Copies the first `size` bytes (the size taken when the file was opened)
// into the descriptor; false, errno set, when a write fails.
bool copyPieces(int from, int to, std::uintmax_t size, const std::string& what,
                const files::ByteWriter& write) {
  std::array<char, PieceSize> piece{};
  while (size > 0) {
    const std::size_t want = size < PieceSize ? static_cast<std::size_t>(size) : PieceSize;
    const ssize_t got = ::read(from, piece.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) kit::throwRunTimeError(errno, false, what);
    if (got == 0) return true;  // the file became shorter meanwhile
    if (!write(to, {piece.data(), static_cast<std::size_t>(got)})) return false;
    size -= static_cast<std::uintmax_t>(got);
  }
  return true;
}

}  // namespace

kit::Text BackupName(const kit::Text& name) {
  const kit::Text dotted = kit::lowerCase866(kit::trimRight(name)) + ".";
  return dotted.substr(0, dotted.find('.') + 1) + "bak";
}

bool MakeBackup(kit::Text& name, const files::ByteWriter& write) {
  const kit::Text lowered = kit::lowerCase866(kit::trimRight(name));
  if (lowered.empty() || isDeviceName(lowered)) return false;
  // The file system tells case apart: the file is read under its own name,
  // only the backup is named in lower case.
  const std::string source = files::DiskPath::fromShown(name).bytes;
  if (!files::fileExists(files::DiskPath{source})) return false;
  // Only a regular file has contents to keep: a pipe would wait for a
  // writer, a device has no size to copy, and a directory cannot be read.
  const files::OpenedFile in = files::openRegular(source, O_RDONLY);
  if (in.notRegular) return false;
  if (!in.ok()) kit::throwRunTimeError(in.error, false, source);
  name = BackupName(name);
  const std::string target = files::DiskPath::fromShown(name).bytes;
  if (sameFile(source, target)) return true;

  const std::uintmax_t size = sizeOf(in.fd.get(), source);
  // The copy replaces the old backup whole, or not at all: a failure (a full
  // disk) leaves the previous backup as it was. In a read-only directory the
  // old backup is rewritten where it is, as before.
  files::replaceFile(
      target, [&](int fd) { return copyPieces(in.fd.get(), fd, size, source, write); },
      files::InPlace::WhenDirectoryIsClosed, files::Flush::No);
  return true;
}

}  // namespace testrun
