/*
 * Walks the chain of length-prefixed entries from front to back; each body is a view into the
 * caller's bytes, not a copy.
 */
#include "library_entries.h"

namespace tstbib {

RawLibrary splitLibrary(std::span<const kit::Byte> file) {
  RawLibrary lib;
  std::size_t pos = 0;
  while (pos < file.size()) {
    if (file.size() - pos == 1) {
      lib.tail = file[pos];
      break;
    }
    RawEntry e;
    e.storedLength = static_cast<std::uint16_t>(file[pos] | (file[pos + 1] << 8));
    e.offset = pos + 2;
    // With a stored length of 10 and 4 bytes left, body gets 4 and storedLength stays 10.
    const std::size_t present = std::min<std::size_t>(e.storedLength, file.size() - e.offset);
    e.body = file.subspan(e.offset, present);
    lib.entries.push_back(e);
    pos = e.offset + e.storedLength;
  }
  return lib;
}

}  // namespace tstbib
