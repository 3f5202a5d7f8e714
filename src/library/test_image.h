// The bytes of one test body, read from the library for one load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/types.h"
#include "library/library_reader.h"
#include "library/library_table.h"

namespace library {

constexpr std::size_t MaxImageLength = 65000;

struct TestImage {
  TestImage() : bytes(MaxImageLength) {}
  // An image of the given bytes (at most 65,000 are kept).
  explicit TestImage(std::span<const kit::Byte> body);

  std::vector<kit::Byte> bytes;  // MaxImageLength bytes
  std::uint16_t imageLength = 0;
  std::uint16_t readPosition = 0;  // bytes consumed so far

  bool atEnd() const { return readPosition >= imageLength || readPosition >= bytes.size(); }
};

// The next byte, advancing the position; at the end of the image it yields
// 0 and does not advance.
kit::Byte nextImageByte(TestImage& image);

enum class BodyRead { Ok, TooLong, PastEndOfFile };

// Reads exactly the entry's body from the open library into the image.
// A body longer than the image or reaching past the end of the file is
// refused (the image is then not valid). Read faults throw kit::RunTimeError.
BodyRead readTestBody(LibraryReader& file, const LibraryEntry& entry, TestImage& image);

}  // namespace library
