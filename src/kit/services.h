// Platform services behind small interfaces, so tests can stand in for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

struct LocalTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds, for pacing screen updates and measuring spans.
  virtual std::uint64_t nowMs() = 0;
  // Local date and time of day.
  virtual LocalTime localTime() = 0;
};

class Memory {
 public:
  virtual ~Memory() = default;
  virtual std::size_t largestBlock() = 0;
  virtual std::size_t totalFree() = 0;
};

// Tones of the PC speaker. BEL is the backend's beep, not a tone.
class Sound {
 public:
  virtual ~Sound() = default;
  virtual void tone(unsigned hz) = 0;
  virtual void silence() = 0;
};

}  // namespace kit
