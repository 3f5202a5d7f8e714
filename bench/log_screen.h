// A kit whose log window (2,2)-(79,24) is the active text window, over the
// headless backend or over the terminal backend writing into a counting
// pseudo-terminal; both with the real clock, so the kit's frame pacing works
// as in the program, and a FrameCounter between the kit and the backend.
#pragma once

#include "bench_util.h"
#include "counting_pty.h"
#include "kit/headless/headless_kit.h"
#include "kit/system_services.h"
#include "terminal/terminal_backend.h"

namespace bench {

struct LogScreen {
  kit::headless::VirtualClock virtualClock;
  kit::headless::HeadlessBackend headless{virtualClock};
  FrameCounter frames{headless};
  kit::SystemClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  kit::Kit kit{kit::KitServices{frames, clock, memory, sound}};
  LogScreen() { kit.screen.setWindow(2, 2, 79, 24); }
};

struct PtyLogScreen {
  CountingPty pty;
  terminal::TerminalBackend backend{{pty.slave(), pty.slave(), "xterm-256color", false, ""}};
  FrameCounter frames{backend};
  kit::SystemClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  kit::Kit kit{kit::KitServices{frames, clock, memory, sound}};
  PtyLogScreen() { kit.screen.setWindow(2, 2, 79, 24); }
};

}  // namespace bench
