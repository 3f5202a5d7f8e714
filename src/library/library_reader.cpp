/*
 * Serves positional reads of a library from an open descriptor or from a byte vector, reporting
 * both alike as a count and an errno. Neither reader keeps a current position, so reads may come
 * in any order. A short count without an error means the end was reached.
 */
#include "library/library_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/open_regular.h"
#include "kit/runtime_error.h"

namespace library {

std::unique_ptr<FileLibraryReader> FileLibraryReader::open(const files::DiskPath& path) {
  if (path.empty()) return nullptr;
  // Never waits for a pipe's writer; only a regular file is a library.
  files::OpenedFile opened = files::openRegular(path.bytes, O_RDONLY);
  if (!opened.ok()) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<FileLibraryReader>(new FileLibraryReader(std::move(opened.fd), path.shown()));
}

std::int64_t FileLibraryReader::size() {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) kit::throwRunTimeError(errno, false, name_);
  return st.st_size;
}

std::optional<FileIdentity> FileLibraryReader::identity() {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      st.st_size,  st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                      st.st_ctim.tv_nsec};
}

ReadResult FileLibraryReader::readAt(std::int64_t position, std::span<kit::Byte> out) {
  ReadResult r;
  // pread may deliver less than asked, so the loop goes on until the span is full, the end is met
  // or a fault occurs; bytes gathered before a fault stay counted.
  while (r.count < out.size()) {
    const ssize_t n = ::pread(fd_.get(), out.data() + r.count, out.size() - r.count,
                              static_cast<off_t>(position) + static_cast<off_t>(r.count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = errno;
      break;
    }
    if (n == 0) break;
    r.count += static_cast<std::size_t>(n);
    bytesRead_ += static_cast<std::uint64_t>(n);
  }
  return r;
}

ReadResult MemoryLibraryReader::readAt(std::int64_t position, std::span<kit::Byte> out) {
  if (position < 0) return {0, EINVAL};
  if (position >= size()) return {};
  // The subtraction cannot wrap, as positions at or past the end have returned already. With 10
  // bytes, position 8 and a span of 4, n is 2.
  const std::size_t n = std::min(out.size(), bytes_.size() - static_cast<std::size_t>(position));
  std::copy_n(bytes_.begin() + position, n, out.begin());
  return {n, 0};
}

}  // namespace library
