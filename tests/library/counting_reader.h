// A library in memory that counts the bytes handed out, to show what the scan
// and the load actually read.
#pragma once

#include <cstddef>
#include <vector>

#include "library/library_reader.h"

namespace library::testing {

class CountingReader final : public LibraryReader {
 public:
  explicit CountingReader(std::vector<kit::Byte> bytes) : file_(std::move(bytes)) {}

  std::int64_t size() override { return file_.size(); }
  std::int64_t position() override { return file_.position(); }
  void seek(std::int64_t position) override { file_.seek(position); }
  ByteRead readByte() override {
    const ByteRead r = file_.readByte();
    if (r.ok()) ++bytesRead;
    return r;
  }
  std::size_t read(std::span<kit::Byte> out) override {
    const std::size_t n = file_.read(out);
    bytesRead += n;
    return n;
  }

  std::size_t bytesRead = 0;

 private:
  MemoryLibraryReader file_;
};

}  // namespace library::testing
