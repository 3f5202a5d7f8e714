// The kit's device in plain line mode: the kit's screen is drawn nowhere and
// no key comes from it, as the run talks to its user in lines instead
// (testrun::PlainFrontEnd). A wait for a key that would come anyway (a pause
// the screen needs) is answered at once with Esc, so nothing ever waits here.
#pragma once

#include <chrono>
#include <thread>

#include "kit/backend.h"

namespace shell {

class LineModeBackend final : public kit::Backend {
 public:
  void present(const kit::CellBuffer&, const kit::CursorState&) override {}
  void beep() override {}
  void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  bool behind() override { return false; }
  std::optional<kit::InputEvent> waitInput(int) override { return kit::InputEvent{kit::key::Esc}; }
  bool inputPending() override { return false; }
  bool hasMouse() const override { return false; }
};

}  // namespace shell
