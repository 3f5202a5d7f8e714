#include "library/library_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "kit/cp866.h"
#include "kit/runtime_error.h"

namespace library {
namespace {

std::string fileSystemName(const kit::Text& name) {
  kit::Text trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  return kit::cp866::toUtf8(trimmed);
}

}  // namespace

std::unique_ptr<FileLibraryReader> FileLibraryReader::open(const kit::Text& name) {
  const std::string path = fileSystemName(name);
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) return nullptr;
  return std::unique_ptr<FileLibraryReader>(new FileLibraryReader(std::move(file), name));
}

std::int64_t FileLibraryReader::size() {
  struct stat st {};
  if (::fstat(::fileno(file_.get()), &st) != 0) kit::throwRunTimeError(errno, false, name_);
  return st.st_size;
}

std::int64_t FileLibraryReader::position() {
  const off_t p = ::ftello(file_.get());
  if (p < 0) kit::throwRunTimeError(errno, false, name_);
  return p;
}

void FileLibraryReader::seek(std::int64_t position) {
  if (::fseeko(file_.get(), static_cast<off_t>(position), SEEK_SET) != 0) {
    kit::throwRunTimeError(errno, false, name_);
  }
}

ByteRead FileLibraryReader::readByte() {
  const int c = std::fgetc(file_.get());
  if (c != EOF) return {static_cast<kit::Byte>(c), ReadStatus::Ok};
  const bool failed = std::ferror(file_.get()) != 0;
  std::clearerr(file_.get());
  return {0, failed ? ReadStatus::Error : ReadStatus::EndOfFile};
}

std::size_t FileLibraryReader::read(std::span<kit::Byte> out) {
  const std::size_t n = std::fread(out.data(), 1, out.size(), file_.get());
  if (n < out.size() && std::ferror(file_.get())) {
    const int err = errno;
    std::clearerr(file_.get());
    kit::throwRunTimeError(err, false, name_);
  }
  std::clearerr(file_.get());
  return n;
}

ByteRead MemoryLibraryReader::readByte() {
  if (position_ >= size()) return {0, ReadStatus::EndOfFile};
  return {bytes_[static_cast<std::size_t>(position_++)], ReadStatus::Ok};
}

std::size_t MemoryLibraryReader::read(std::span<kit::Byte> out) {
  if (position_ >= size()) return 0;
  const std::size_t n =
      std::min(out.size(), bytes_.size() - static_cast<std::size_t>(position_));
  std::copy_n(bytes_.begin() + position_, n, out.begin());
  position_ += static_cast<std::int64_t>(n);
  return n;
}

}  // namespace library
