// Whether the terminal has shown what the program wrote: the bytes the tty
// driver still holds (TIOCOUTQ, which a serial line reports and a
// pseudo-terminal never does), and the time the bytes written need at the
// line's speed, where the line has one of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal {

// The output speed of the terminal on fd in bits per second; 0 when it says
// nothing of the link: none can be read, or it is 38,400, the speed every
// pseudo-terminal starts with whatever lies behind it.
unsigned linkBitsPerSecond(int fd);

class OutputLink {
 public:
  // The speed is read once, here.
  explicit OutputLink(int fd);

  // bytes were written at nowUs (microseconds on a steady clock).
  void wrote(std::size_t bytes, std::uint64_t nowUs);
  // Output is still on its way at nowUs: the driver holds bytes, or the line
  // needs more than SlackUs for what was written. A small frame written just
  // before the question (a notice before a window grows) does not count on a
  // line that carries it at once.
  bool behind(std::uint64_t nowUs) const;
  static constexpr std::uint64_t SlackUs = 2000;

 private:
  int fd_;
  unsigned bitsPerSecond_;
  std::uint64_t dueUs_ = 0;  // when the last byte written reaches the terminal
};

}  // namespace terminal
