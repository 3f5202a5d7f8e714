// The framing of a library file as bytes: every entry (listed or not) with
// its stored length and the body bytes present, and a stray last byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kit/types.h"

namespace tstbib {

struct RawEntry {
  std::size_t offset = 0;         // of the first body byte in the file
  std::uint16_t storedLength = 0;
  std::span<const kit::Byte> body;  // the bytes present (fewer when cut by the end)
};

struct RawLibrary {
  std::vector<RawEntry> entries;
  std::optional<kit::Byte> tail;
};

// Entries over `file`, which must outlive the result.
RawLibrary splitLibrary(std::span<const kit::Byte> file);

}  // namespace tstbib
