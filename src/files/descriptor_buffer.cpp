/*
 * Gathers stream text in buffer_ and writes it to the descriptor in large pieces. No put area is
 * set, so single characters arrive through overflow and runs of them through xsputn; drain empties
 * the buffer at Chunk bytes, on sync and on flushAll. Destruction writes nothing, so the last text
 * needs a flush.
 */
#include "files/descriptor_buffer.h"

#include <cerrno>

#include "files/write_all.h"

namespace files {
namespace {

// Large enough that a write call costs little beside the text it carries.
constexpr std::size_t Chunk = 1 << 16;

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { buffer_.reserve(Chunk); }

bool DescriptorBuffer::drain() {
  // After one failure nothing more is written, so no later text lands behind a gap.
  if (error_ == 0 && !buffer_.empty() && !writeAll(fd_, buffer_)) error_ = errno;
  buffer_.clear();
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return drain() ? traits_type::not_eof(c) : traits_type::eof();
  buffer_ += traits_type::to_char_type(c);
  if (buffer_.size() >= Chunk && !drain()) return traits_type::eof();
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* bytes, std::streamsize count) {
  buffer_.append(bytes, static_cast<std::size_t>(count));
  if (buffer_.size() >= Chunk && !drain()) return 0;
  return count;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

bool DescriptorBuffer::flushAll() {
  const bool ok = drain();
  if (!ok) errno = error_;
  return ok;
}

}  // namespace files
