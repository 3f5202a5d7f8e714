// Long work writing progress figures costs at most one frame per interval
// of the clock, and the figures still reach the screen.
#include <gtest/gtest.h>

#include "kit/headless/headless_kit.h"
#include "kit/strings.h"

namespace kit {
namespace {

TEST(Pacing, ProgressFiguresPresentAtMostOneFramePerInterval) {
  constexpr int Figures = 100000;
  // Virtual milliseconds that pass per figure written: none, a slow loop,
  // and one slower than the frame interval.
  for (const std::uint64_t msPerFigure : {0u, 1u, 20u}) {
    SCOPED_TRACE(msPerFigure);
    headless::HeadlessKit hk;
    Screen& s = hk.screen();
    s.setWindow(2, 2, 79, 24);
    const auto start = hk.clock.nowMs();
    for (int i = 1; i <= Figures; ++i) {
      s.write(numberToText(i) + "\r");
      hk.clock.advance(msPerFigure);
    }
    const auto elapsed = hk.clock.nowMs() - start;
    const auto& times = hk.backend.presentTimes();
    EXPECT_LE(static_cast<std::uint64_t>(times.size()), elapsed / Screen::FrameIntervalMs + 1);
    for (std::size_t i = 1; i < times.size(); ++i)
      // Whole milliseconds: 16 of them may be 15.1 ms of real time.
      ASSERT_GT(times[i] - times[i - 1], Screen::FrameIntervalMs) << "present " << i;
    if (elapsed >= 10 * Screen::FrameIntervalMs) {
      EXPECT_GE(static_cast<std::uint64_t>(times.size()), elapsed / Screen::FrameIntervalMs / 2)
          << "progress is shown while the work runs";
    }
    s.flush();
    EXPECT_EQ(hk.backend.text(2, 2, 7), "100000 ");
  }
}

}  // namespace
}  // namespace kit
