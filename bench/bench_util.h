// Small helpers shared by the benchmarks: wall-clock timing and medians, and
// a backend wrapper that counts the frames handed to the display.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/backend.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

template <typename F>
double timeMicros(F&& f) {
  const auto start = Clock::now();
  f();
  return microsSince(start);
}

// Whether a mark of this run was missed: the binary then ends with status 1,
// its figures all reported.
inline bool& anyMarkMissed() {
  static bool missed = false;
  return missed;
}

// A mark for a label: "; name 1.05 <= 1.2: held", or MISSED (never by
// dropping the counters).
inline std::string markText(const std::string& name, double figure, double most) {
  char text[160];
  const bool held = figure <= most;
  if (!held) anyMarkMissed() = true;
  std::snprintf(text, sizeof text, "; %s %.3g %s %.3g: %s", name.c_str(), figure, held ? "<=" : ">", most,
                held ? "held" : "MISSED");
  return text;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Forwards to a backend and keeps the wall-clock time of every present.
class FrameCounter final : public kit::Backend {
 public:
  explicit FrameCounter(kit::Backend& inner) : inner_(inner) {}
  void present(const kit::CellBuffer& cells, const kit::CursorState& cursor) override {
    times_.push_back(Clock::now());
    inner_.present(cells, cursor);
  }
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override { return inner_.waitInput(timeoutMs); }
  bool inputPending() override { return inner_.inputPending(); }
  void beep() override { inner_.beep(); }
  void sleepMs(int ms) override { inner_.sleepMs(ms); }
  bool behind() override { return inner_.behind(); }
  bool hasMouse() const override { return inner_.hasMouse(); }

  void reset() { times_.clear(); }
  std::size_t frames() const { return times_.size(); }
  // The shortest time between two frames, in ms (a large figure for < 2 frames).
  double shortestGapMs() const {
    double gap = 1e9;
    for (std::size_t i = 1; i < times_.size(); ++i) {
      gap = std::min(gap, std::chrono::duration<double, std::milli>(times_[i] - times_[i - 1]).count());
    }
    return gap;
  }

 private:
  kit::Backend& inner_;
  std::vector<Clock::time_point> times_;
};

}  // namespace bench
