// Keys typed ahead and a display that lags behind: the frames they would
// overtake are not presented, animations go to their last step at once, and
// what the user sees at the end is the same screen.
#include <gtest/gtest.h>

#include "kit/headless/headless_kit.h"
#include "kit/strings.h"

namespace kit {
namespace {

using headless::HeadlessKit;
using headless::ScriptExhausted;

TEST(Typeahead, KeysAlreadyTypedArePresentedOnlyAsTheFrameAfterTheLast) {
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "typed ahead" : "typed one by one");
    HeadlessKit hk;
    hk.backend.typedAhead = ahead;
    hk.screen().flush();
    hk.backend.type("abcdefghij");
    const int before = hk.backend.presents();
    bool escaped = false;
    Text text;
    EXPECT_THROW(hk.kit.editor.editText("> ", 5, 1, 20, 7, 7, 7, escaped, text), ScriptExhausted);
    EXPECT_EQ(hk.backend.text(1, 5, 14), "> abcdefghij  ");
    // One by one: every key is answered by its frame.
    EXPECT_EQ(hk.backend.presents() - before, ahead ? 1 : 11);
  }
}

// A link that has not shown the first frame of the animation yet when the
// next step comes.
class SlowLink : public headless::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  bool behind() override { return HeadlessBackend::behind() || (slow && presents() > shownBefore); }
  bool slow = false;
  int shownBefore = 0;
};

TEST(Typeahead, AGrowingWindowGoesToItsLastStepWhenAKeyWaitsOrTheLinkLags) {
  struct Case {
    const char* name;
    bool keyWaiting, slowLink;
    int stepsPresented;  // while growing
  };
  // A 41 x 6 window: 21 steps of 10 ms.
  const Case cases[] = {
      {"a terminal that keeps up", false, false, 21},
      {"a key typed ahead", true, false, 0},
      {"a link still sending the first step", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::VirtualClock clock;
    headless::TestMemory memory;
    headless::RecordingSound sound;
    SlowLink backend{clock};
    Kit kit{KitServices{backend, clock, memory, sound}};
    kit.windows.style = WindowStyle{false, true, 10, true};
    WindowHandle w = NoWindow;
    WindowLayout layout;
    layout.frame = {20, 11, 60, 16};
    layout.clearOnShow = true;
    ASSERT_TRUE(kit.windows.create(w, layout));
    kit.screen.flush();
    const CellBuffer under = kit.screen.cells();
    backend.typedAhead = c.keyWaiting;
    if (c.keyWaiting) backend.keys("Enter");
    backend.slow = c.slowLink;
    backend.shownBefore = backend.presents();

    ASSERT_TRUE(kit.windows.show(w));
    EXPECT_EQ(backend.presents() - backend.shownBefore, c.stepsPresented);
    EXPECT_EQ(clock.nowMs(), 10u * static_cast<unsigned>(c.stepsPresented));
    EXPECT_EQ(sound.tones.size(), static_cast<std::size_t>(c.stepsPresented));
    kit.screen.flush();
    EXPECT_EQ(backend.text(20, 11, 3), "╒══") << "the whole window";
    EXPECT_EQ(backend.text(20, 16, 3), "╘══");

    const auto hidden = clock.nowMs();
    backend.shownBefore = backend.presents();
    ASSERT_EQ(kit.windows.hideTop(), w);
    EXPECT_EQ(clock.nowMs() - hidden, 10u * static_cast<unsigned>(c.stepsPresented));
    EXPECT_EQ(kit.screen.cells(), under);
  }
}

TEST(Typeahead, OutputDuringWorkWaitsForALaggingLinkYetShowsASignOfLifeAndTheLastFigure) {
  HeadlessKit hk;
  Screen& s = hk.screen();
  s.flush();
  hk.backend.lagging = true;
  const int before = hk.backend.presents();
  for (int i = 1; i <= 1000; ++i) {
    s.write(numberToText(i) + "\r");
    hk.clock.advance(1);
  }
  // A second of work: a frame a quarter second instead of one per 16 ms.
  const auto& times = hk.backend.presentTimes();
  const int during = hk.backend.presents() - before;
  EXPECT_GE(during, 3);
  EXPECT_LE(during, 4);
  for (std::size_t i = times.size() - static_cast<std::size_t>(during); i < times.size(); ++i)
    EXPECT_GE(times[i] - times[i - 1], Screen::MaxSkipMs);
  hk.backend.lagging = false;
  hk.clock.advance(Screen::FrameIntervalMs + 1);
  s.write("\r");
  EXPECT_EQ(hk.backend.presents(), before + during + 1);
  EXPECT_EQ(hk.backend.text(1, 1, 5), "1000 ");
}

}  // namespace
}  // namespace kit
