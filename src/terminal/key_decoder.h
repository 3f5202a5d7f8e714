// Turns the bytes a terminal sends into PC key words and mouse presses.
// Deterministic: the caller passes the clock, so a lone Esc (no byte after
// it within EscDelayMs) is told from Alt+key exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/backend.h"

namespace terminal {

class KeyDecoder {
 public:
  // How long an Esc (or an unfinished sequence) waits for its next byte.
  static constexpr std::uint64_t EscDelayMs = 25;

  // Bytes received at time nowMs (milliseconds, any monotonic origin).
  void feed(std::string_view bytes, std::uint64_t nowMs);

  // The next decoded event, if one is complete at time nowMs. Sequences the
  // program has no key for are consumed silently.
  std::optional<kit::InputEvent> next(std::uint64_t nowMs);

  // When the bytes still held will be decided without more input (the
  // earliest nowMs at which next() gives them up); nothing when none are held.
  std::optional<std::uint64_t> deadline() const;

 private:
  std::string pending_;
  std::uint64_t lastFeedMs_ = 0;
};

}  // namespace terminal
