// A pseudo-terminal whose master side is read (and counted) by a thread, for
// benchmarks of what the terminal backend writes.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace bench {

class CountingPty {
 public:
  CountingPty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    reader_ = std::thread([this] { readAll(); });
  }
  ~CountingPty() {
    ::close(slave_);
    reader_.join();
    ::close(master_);
  }
  CountingPty(const CountingPty&) = delete;
  CountingPty& operator=(const CountingPty&) = delete;

  int slave() const { return slave_; }
  // Bytes typed at the terminal: input for the program on the slave side.
  void type(std::string_view bytes) const {
    [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
  }
  // Bytes written so far, once everything before this call has been read.
  std::size_t settle() {
    const std::size_t marks = marks_.load();
    [[maybe_unused]] auto n = ::write(slave_, Marker.data(), Marker.size());
    while (marks_.load() == marks) std::this_thread::yield();
    return bytes_.load();
  }

 private:
  static constexpr std::string_view Marker = "\x1b[0#end#";

  void readAll() {
    std::string tail;
    char buf[8192];
    for (;;) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      tail.append(buf, static_cast<std::size_t>(n));
      std::size_t at;
      while ((at = tail.find(Marker)) != std::string::npos) {
        bytes_ += at;
        tail.erase(0, at + Marker.size());
        ++marks_;
      }
      const std::size_t keep = std::min(tail.size(), Marker.size() - 1);
      bytes_ += tail.size() - keep;
      tail.erase(0, tail.size() - keep);
    }
  }
  int master_ = -1, slave_ = -1;
  std::atomic<std::size_t> bytes_{0};
  std::atomic<std::size_t> marks_{0};
  std::thread reader_;
};

}  // namespace bench
