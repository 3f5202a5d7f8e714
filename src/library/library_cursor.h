// Byte-wise reading of a library with seeks, over a window of the file.
// A seek inside the window costs nothing; a read outside it fetches a small
// window first, doubled while reading goes straight on. So the scan of a
// library of large bodies reads little more than the framing, and one of
// many tiny entries reads the file once in large blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/types.h"
#include "library/library_reader.h"

namespace library {

enum class ReadStatus { Ok, EndOfFile, Error };

struct ByteRead {
  kit::Byte byte = 0;
  ReadStatus status = ReadStatus::Ok;
  bool ok() const { return status == ReadStatus::Ok; }
};

class LibraryCursor {
 public:
  static constexpr std::size_t FirstWindow = 128;  // a length field, first byte and a title
  static constexpr std::size_t LargestWindow = 64 * 1024;

  explicit LibraryCursor(LibraryReader& file) : file_(file) {}

  std::int64_t position() const { return start_ + static_cast<std::int64_t>(next_); }
  // Past the end is allowed; the next read then reports the end.
  void seek(std::int64_t position) {
    if (position >= start_ && position <= start_ + static_cast<std::int64_t>(length_)) {
      next_ = static_cast<std::size_t>(position - start_);
    } else {
      start_ = position;
      length_ = next_ = 0;
    }
  }
  // One byte; the end of the file and read faults are reported, not thrown.
  ByteRead readByte() {
    if (next_ < length_) return {window_[next_++], ReadStatus::Ok};
    return refill();
  }

 private:
  ByteRead refill();

  LibraryReader& file_;
  std::vector<kit::Byte> window_;
  std::int64_t start_ = 0;   // file position of window_[0]
  std::size_t length_ = 0;   // valid bytes in the window
  std::size_t next_ = 0;     // the next byte's index in the window
  std::size_t lastFill_ = 0; // size asked at the last refill
};

}  // namespace library
