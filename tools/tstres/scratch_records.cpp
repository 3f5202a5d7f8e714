/*
 * Refills a reader's buffer from the scratch file and then from the tail in memory, and moves a
 * log's pending records to a file once they grow large.
 */
#include "scratch_records.h"

#include <algorithm>
#include <stdexcept>

namespace tstres {

bool ScratchReader::refill() {
  if (!inTail_ && file_ && offset_ < file_->size()) {
    buffer_.resize(8 * 1024);
    buffer_.resize(file_->readAt(offset_, buffer_.data(), buffer_.size()));
    offset_ += static_cast<std::int64_t>(buffer_.size());
    at_ = 0;
    if (!buffer_.empty()) return true;
  }
  // The tail is served once, after the file's bytes, which keeps the order written.
  if (inTail_ || tail_.empty()) return false;
  inTail_ = true;
  buffer_.assign(tail_.begin(), tail_.end());
  at_ = 0;
  return true;
}

bool ScratchReader::atEnd() { return at_ == buffer_.size() && !refill(); }

void ScratchReader::fill(char* into, std::size_t count) {
  while (count > 0) {
    if (at_ == buffer_.size() && !refill()) throw std::runtime_error("a scratch file of the report ends early");
    // A value may straddle two buffers: with 3 bytes left, an 8-byte number copies 3, refills and
    // copies 5.
    const std::size_t n = std::min(count, buffer_.size() - at_);
    std::memcpy(into, buffer_.data() + at_, n);
    at_ += n;
    into += n;
    count -= n;
  }
}

void ScratchLog::written() {
  if (pending_.size() < 64 * 1024) return;
  // Created at the first overflow, so a small log needs no file.
  if (!file_) file_ = std::make_unique<files::ScratchFile>();
  file_->append(pending_);
  pending_.clear();
}

}  // namespace tstres
