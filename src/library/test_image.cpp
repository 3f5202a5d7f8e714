#include "library/test_image.h"

#include <algorithm>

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
  if (entry.length > MaxImageLength || image.bytes.size() < entry.length) return BodyRead::TooLong;
  image.imageLength = 0;
  image.readPosition = 0;
  if (entry.offset < 0 || entry.offset + std::int64_t{entry.length} > file.size()) {
    return BodyRead::PastEndOfFile;
  }
  file.seek(entry.offset);
  const std::size_t got = file.read(std::span(image.bytes.data(), entry.length));
  if (got < entry.length) return BodyRead::PastEndOfFile;
  image.imageLength = entry.length;
  return BodyRead::Ok;
}

}  // namespace library
