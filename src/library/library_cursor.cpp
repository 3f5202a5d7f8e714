#include "library/library_cursor.h"

#include <algorithm>
#include <span>

namespace library {

ByteRead LibraryCursor::refill() {
  // Going straight on from a full window: the reading is sequential, so the
  // window grows; after a jump it starts small again.
  const bool straightOn = length_ > 0 && next_ == length_ && length_ == lastFill_;
  const std::size_t want = straightOn ? std::min(lastFill_ * 2, LargestWindow) : FirstWindow;
  if (window_.size() < want) window_.resize(want);
  start_ = position();
  const ReadResult r = file_.readAt(start_, std::span(window_.data(), want));
  length_ = r.count;
  next_ = 0;
  lastFill_ = want;
  if (length_ == 0) return {0, r.failed() ? ReadStatus::Error : ReadStatus::EndOfFile};
  return {window_[next_++], ReadStatus::Ok};
}

}  // namespace library
