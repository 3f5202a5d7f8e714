// The 20,000-byte scratch block in which texts are gathered before they are
// copied into a block of their kept size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/types.h"

namespace library {

constexpr std::size_t WorkBufferSize = 20000;

struct WorkBuffer {
  WorkBuffer() : bytes(WorkBufferSize) {}
  std::vector<kit::Byte> bytes;
  std::uint16_t workCount = 0;  // 0..20,000

  kit::Text text() const {
    return kit::Text(reinterpret_cast<const char*>(bytes.data()), workCount);
  }
};

// Stores the byte when there is room; otherwise drops it.
void appendWorkByte(WorkBuffer& work, kit::Byte b);

}  // namespace library
