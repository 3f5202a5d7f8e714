// A complete kit over the headless backend and test services.
#pragma once

#include "kit/headless/headless_backend.h"
#include "kit/kit.h"

namespace kit::headless {

struct HeadlessKit {
  VirtualClock clock;
  TestMemory memory;
  RecordingSound sound;
  HeadlessBackend backend{clock};
  Kit kit{KitServices{backend, clock, memory, sound}};

  Screen& screen() { return kit.screen; }
  // The kit's own buffer (not only what was presented).
  std::string row(int y) const;
  Byte attr(int x, int y) const { return kit.screen.cell(x, y).attr; }
};

}  // namespace kit::headless
