/*
 * Fills an image from a span or a library entry and hands it out byte by byte. While an entry is
 * read, imageLength stays 0 until the whole body has arrived, so a partial read looks empty.
 */
#include "library/test_image.h"

#include <algorithm>

#include "kit/runtime_error.h"

namespace library {

TestImage::TestImage(std::span<const kit::Byte> body) : bytes(MaxImageLength) {
  const std::size_t n = std::min(body.size(), MaxImageLength);
  std::copy_n(body.begin(), n, bytes.begin());
  imageLength = static_cast<std::uint16_t>(n);
}

kit::Byte nextImageByte(TestImage& image) {
  if (image.atEnd()) return 0;
  return image.bytes[image.readPosition++];
}

BodyRead readTestBody(LibraryReader& file, const LibraryEntry& entry, TestImage& image) {
  // Refused before the reset below, so the image keeps its former state.
  if (entry.length > MaxImageLength || image.bytes.size() < entry.length) return BodyRead::TooLong;
  image.imageLength = 0;
  image.readPosition = 0;
  // Added in 64 bits: an offset near the 32-bit limit plus the length would overflow.
  if (entry.offset < 0 || entry.offset + std::int64_t{entry.length} > file.size()) {
    return BodyRead::PastEndOfFile;
  }
  const ReadResult r = file.readAt(entry.offset, std::span(image.bytes.data(), entry.length));
  if (r.failed()) kit::throwRunTimeError(r.error, false, "library read");
  if (r.count < entry.length) return BodyRead::PastEndOfFile;
  image.imageLength = entry.length;
  return BodyRead::Ok;
}

}  // namespace library
