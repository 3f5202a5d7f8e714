// Byte-wise reading of a library file, behind a small interface so the scan
// and the load run on a real file or on bytes in memory (tests, fuzzing).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "kit/types.h"

namespace library {

enum class ReadStatus { Ok, EndOfFile, Error };

struct ByteRead {
  kit::Byte byte = 0;
  ReadStatus status = ReadStatus::Ok;
  bool ok() const { return status == ReadStatus::Ok; }
};

class LibraryReader {
 public:
  virtual ~LibraryReader() = default;
  // Size, position and seek failures throw kit::RunTimeError.
  virtual std::int64_t size() = 0;
  virtual std::int64_t position() = 0;
  virtual void seek(std::int64_t position) = 0;  // past the end is allowed
  // One byte; end of file and read errors are reported, not thrown.
  virtual ByteRead readByte() = 0;
  // Up to out.size() bytes; fewer only at the end of the file. A read error
  // throws kit::RunTimeError.
  virtual std::size_t read(std::span<kit::Byte> out) = 0;
};

// The library file on disk; the name is code page 866.
class FileLibraryReader final : public LibraryReader {
 public:
  // Empty when the file cannot be opened (or is a directory).
  static std::unique_ptr<FileLibraryReader> open(const kit::Text& name);

  std::int64_t size() override;
  std::int64_t position() override;
  void seek(std::int64_t position) override;
  ByteRead readByte() override;
  std::size_t read(std::span<kit::Byte> out) override;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  FileLibraryReader(std::unique_ptr<std::FILE, Closer> file, kit::Text name)
      : file_(std::move(file)), name_(std::move(name)) {}

  std::unique_ptr<std::FILE, Closer> file_;
  kit::Text name_;
};

// Bytes in memory.
class MemoryLibraryReader final : public LibraryReader {
 public:
  explicit MemoryLibraryReader(std::vector<kit::Byte> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t position() override { return position_; }
  void seek(std::int64_t position) override { position_ = position < 0 ? 0 : position; }
  ByteRead readByte() override;
  std::size_t read(std::span<kit::Byte> out) override;

 private:
  std::vector<kit::Byte> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace library
