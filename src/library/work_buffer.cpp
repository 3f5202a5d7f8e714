/*
 * Stores a byte at the current count and advances it, leaving a full buffer unchanged.
 */
#include "library/work_buffer.h"

namespace library {

void appendWorkByte(WorkBuffer& work, kit::Byte b) {
  if (work.workCount >= WorkBufferSize || work.workCount >= work.bytes.size()) return;
  work.bytes[work.workCount++] = b;
}

}  // namespace library
