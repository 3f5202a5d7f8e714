#include "kit/keyboard.h"

namespace kit {

Keyboard::Keyboard(Input& input, Screen& screen, Clock& clock)
    : input_(input), screen_(screen), clock_(clock) {}

bool Keyboard::keysWaiting() {
  return pendingScan_.has_value() || !typedDuringDelay_.empty() || input_.inputPending();
}

InputEvent Keyboard::nextEvent() {
  for (;;) {
    const InputEvent e = nextUnfilteredEvent();
    if (!keyFilter_ || !keyFilter_(e)) return e;
  }
}

InputEvent Keyboard::nextUnfilteredEvent() {
  if (!keysWaiting()) screen_.flush();
  if (!typedDuringDelay_.empty()) {
    const InputEvent e = typedDuringDelay_.front();
    typedDuringDelay_.pop_front();
    return e;
  }
  for (;;) {
    if (auto e = input_.waitInput(-1)) {
      if (isBreak(*e)) throw BreakRequested();
      return *e;
    }
  }
}

KeyWord Keyboard::waitKey() {
  for (;;) {
    const InputEvent e = nextEvent();
    if (!e.mouse) return e.key;
  }
}

Byte Keyboard::waitChar() {
  if (pendingScan_) {
    const Byte s = *pendingScan_;
    pendingScan_.reset();
    return s;
  }
  const KeyWord k = waitKey();
  if (keyChar(k) == 0) pendingScan_ = keyScan(k);
  return keyChar(k);
}

InputEvent Keyboard::waitEvent() { return nextEvent(); }

std::optional<InputEvent> Keyboard::waitEventFor(int ms) {
  const std::uint64_t end = clock_.nowMs() + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
  for (;;) {
    std::optional<InputEvent> e;
    if (!typedDuringDelay_.empty()) {
      e = typedDuringDelay_.front();
      typedDuringDelay_.pop_front();
    } else {
      if (!input_.inputPending()) screen_.flush();
      const std::uint64_t now = clock_.nowMs();
      e = input_.waitInput(now >= end ? 0 : static_cast<int>(end - now));
      if (!e) return std::nullopt;
      if (isBreak(*e)) throw BreakRequested();
    }
    if (!keyFilter_ || !keyFilter_(*e)) return e;
  }
}

void Keyboard::delayMs(int ms) {
  if (breakCheck_ && ms > 0) {
    screen_.flush();
    watchedDelay(ms);
  } else {
    // The pause ends early on a request to end; asking the input then
    // answers it here (the keys typed stay queued).
    screen_.pause(ms);
    input_.inputPending();
  }
}

// The era's keyboard handler saw Ctrl+C when it was pressed, not when it was
// read, so a break typed during a delay must not wait in the queue for a read
// that comes after the checking is off.
void Keyboard::watchedDelay(int ms) {
  const std::uint64_t end = clock_.nowMs() + static_cast<std::uint64_t>(ms);
  for (std::uint64_t now = clock_.nowMs(); now < end; now = clock_.nowMs()) {
    const auto e = input_.waitInput(static_cast<int>(end - now));
    if (!e) return;
    if (isBreak(*e)) throw BreakRequested();
    typedDuringDelay_.push_back(*e);
  }
}

}  // namespace kit
