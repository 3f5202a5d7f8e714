#include "testing/backup.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "config/replace_file.h"
#include "kit/case866.h"
#include "kit/runtime_error.h"
#include "testing/stdio_file.h"
#include "ui/file_exists.h"
#include "ui/full_name.h"

namespace testrun {
namespace {

constexpr std::size_t PieceSize = 32 * 1024;

kit::Text withoutTrailingBlanks(const kit::Text& name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

bool isDeviceName(const kit::Text& lowered) {
  return lowered == "con" || lowered == "prn" || lowered == "nul";
}

// Only a regular file has contents to keep: reading a pipe would wait for
// a writer, a device has no size to copy, and a directory cannot be read.
bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The backup may be the file itself (x.bak); copying it onto itself would
// empty it before it is read.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

std::uintmax_t sizeOf(std::FILE* f, const std::string& what) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0) kit::throwRunTimeError(errno, false, what);
  return static_cast<std::uintmax_t>(st.st_size);
}

// Copies the first `size` bytes (the size taken when the file was opened)
// into the descriptor; false, errno set, when a write fails.
bool copyPieces(std::FILE* from, int to, std::uintmax_t size, const std::string& what) {
  std::array<char, PieceSize> piece{};
  while (size > 0) {
    const std::size_t want = size < PieceSize ? static_cast<std::size_t>(size) : PieceSize;
    errno = 0;
    const std::size_t got = std::fread(piece.data(), 1, want, from);
    if (got < want && std::ferror(from)) kit::throwRunTimeError(errno != 0 ? errno : EIO, false, what);
    if (!config::writeAll(to, {piece.data(), got})) return false;
    if (got < want) return true;  // the file became shorter meanwhile
    size -= got;
  }
  return true;
}

}  // namespace

kit::Text BackupName(const kit::Text& name) {
  const kit::Text dotted = kit::lowerCase866(withoutTrailingBlanks(name)) + ".";
  return dotted.substr(0, dotted.find('.') + 1) + "bak";
}

bool MakeBackup(kit::Text& name) {
  const kit::Text lowered = kit::lowerCase866(withoutTrailingBlanks(name));
  if (lowered.empty() || isDeviceName(lowered)) return false;
  // The file system tells case apart: the file is read under its own name,
  // only the backup is named in lower case.
  if (!ui::fileExists(name)) return false;
  const std::string source = ui::diskName(name);
  if (!isRegularFile(source)) return false;
  name = BackupName(name);
  const std::string target = ui::diskName(name);
  if (sameFile(source, target)) return true;

  FilePtr in = openFile(source, "rb");
  if (!in) kit::throwRunTimeError(errno, false, source);
  const std::uintmax_t size = sizeOf(in.get(), source);
  // The copy replaces the old backup whole, or not at all: a failure (a full
  // disk) leaves the previous backup as it was. In a read-only directory the
  // old backup is rewritten where it is, as before.
  config::replaceFile(
      target, [&](int fd) { return copyPieces(in.get(), fd, size, source); },
      config::InPlace::WhenDirectoryIsClosed);
  return true;
}

}  // namespace testrun
