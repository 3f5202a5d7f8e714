// Decoded input waiting to be taken, first in first out. A vector drained
// from the front and emptied once all is taken keeps its room, so a key
// typed at the steady pace of a user allocates nothing (a deque allocates a
// block every few dozen events).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "kit/backend.h"

namespace terminal {

class EventQueue {
 public:
  void push(const kit::InputEvent& e) { events_.push_back(e); }
  bool empty() const { return next_ == events_.size(); }
  void clear() {
    events_.clear();
    next_ = 0;
  }
  std::optional<kit::InputEvent> take() {
    if (empty()) return std::nullopt;
    const kit::InputEvent e = events_[next_++];
    if (empty()) clear();
    return e;
  }

 private:
  std::vector<kit::InputEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace terminal
