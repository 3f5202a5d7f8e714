// The real platform services: the system clock, the memory figures of
// /proc/meminfo and the sound of a terminal (which has no speaker).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "kit/services.h"

namespace kit {

class SystemClock : public Clock {
 public:
  std::uint64_t nowMs() override;
  LocalTime localTime() override;
};

// Reports the memory the system can still give (MemAvailable) as both the
// largest block and the total free. A reading is reused for `maxAge`, so a
// menu built or drawn in one go (a query per record) reads the file once.
class SystemMemory : public Memory {
 public:
  static constexpr std::chrono::milliseconds DefaultMaxAge{50};
  explicit SystemMemory(std::string meminfoPath = "/proc/meminfo",
                        std::chrono::milliseconds maxAge = DefaultMaxAge);
  std::size_t largestBlock() override { return available(); }
  std::size_t totalFree() override { return available(); }

 private:
  std::size_t available();
  std::size_t read() const;
  std::string path_;
  std::chrono::milliseconds maxAge_;
  std::optional<std::chrono::steady_clock::time_point> readAt_;
  std::size_t bytes_ = 0;
};

// Bytes of MemAvailable in a /proc/meminfo text; 0 when the line is missing
// or malformed.
std::size_t memAvailableFromMeminfo(const std::string& text);

// A terminal cannot sound a tone of a given frequency: tones are silent.
class SilentSound : public Sound {
 public:
  void tone(unsigned) override {}
  void silence() override {}
};

}  // namespace kit
