// A test body split into its records, read as the structure builder reads
// them, with where each lies; for the decompiler and the checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "kit/types.h"
#include "library/record_codes.h"

namespace tstbib {

struct BodyRecord {
  kit::Byte code = 0;
  std::size_t offset = 0;  // of the code byte in the body
  std::size_t size = 0;    // bytes taken, code included
  bool cut = false;        // the body ended inside the record
  int count = 0;           // answers, points and next table: n; scale: the number
  std::vector<std::pair<kit::Text, kit::Byte>> labels;   // label as stored, key
  std::vector<std::pair<kit::Byte, kit::Byte>> points;   // points, scale
  std::vector<std::uint16_t> next;
  kit::Text text;  // question, range text, scale name, title: as stored
  std::uint16_t low = 0, high = 0;
};

std::vector<BodyRecord> splitBody(std::span<const kit::Byte> body);

}  // namespace tstbib
