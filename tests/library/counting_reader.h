// A library in memory that counts the bytes fetched from it, to show what the
// scan and the load actually read.
#pragma once

#include <cstddef>
#include <vector>

#include "library/library_reader.h"

namespace library::testing {

class CountingReader final : public LibraryReader {
 public:
  explicit CountingReader(std::vector<kit::Byte> bytes) : file_(std::move(bytes)) {}

  std::int64_t size() override { return file_.size(); }
  ReadResult readAt(std::int64_t position, std::span<kit::Byte> out) override {
    const ReadResult r = file_.readAt(position, out);
    bytesRead += r.count;
    ++reads;
    return r;
  }

  std::size_t bytesRead = 0;
  std::size_t reads = 0;

 private:
  MemoryLibraryReader file_;
};

}  // namespace library::testing
