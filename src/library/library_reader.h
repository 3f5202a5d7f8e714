// Where the bytes of a library come from: a file, or bytes in memory for
// tests and fuzzing. Reads are positional; the scan goes through a
// LibraryCursor, which keeps a window of the file so that it reads only the
// framing and not the bodies it passes over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "files/descriptor.h"
#include "files/disk_path.h"
#include "kit/types.h"
#include "library/file_identity.h"

namespace library {

struct ReadResult {
  std::size_t count = 0;  // bytes placed; fewer than asked only at the end or on a fault
  int error = 0;          // errno of a read fault, 0 when none
  bool failed() const { return error != 0; }
};

class LibraryReader {
 public:
  virtual ~LibraryReader() = default;
  // Throws kit::RunTimeError when the size cannot be taken.
  virtual std::int64_t size() = 0;
  // Up to out.size() bytes from `position` on. Faults are reported, not thrown.
  virtual ReadResult readAt(std::int64_t position, std::span<kit::Byte> out) = 0;
  // Which version of which file is open; nothing for bytes that are no file
  // (they cannot change) and when the system cannot say.
  virtual std::optional<FileIdentity> identity() { return std::nullopt; }
};

// The library file on disk.
class FileLibraryReader final : public LibraryReader {
 public:
  // Empty when the file cannot be opened (or is not a regular file).
  static std::unique_ptr<FileLibraryReader> open(const files::DiskPath& path);

  std::int64_t size() override;
  ReadResult readAt(std::int64_t position, std::span<kit::Byte> out) override;
  std::optional<FileIdentity> identity() override;

  // Bytes the system handed over so far: what reading this library cost.
  std::uint64_t bytesRead() const { return bytesRead_; }
  const kit::Text& name() const { return name_; }

 private:
  FileLibraryReader(files::Descriptor fd, kit::Text name) : fd_(std::move(fd)), name_(std::move(name)) {}

  files::Descriptor fd_;
  kit::Text name_;
  std::uint64_t bytesRead_ = 0;
};

// Bytes in memory.
class MemoryLibraryReader final : public LibraryReader {
 public:
  explicit MemoryLibraryReader(std::vector<kit::Byte> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  ReadResult readAt(std::int64_t position, std::span<kit::Byte> out) override;

 private:
  std::vector<kit::Byte> bytes_;
};

}  // namespace library
