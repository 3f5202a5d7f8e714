// The shell's windows: the log window under everything, the three windows
// of a testing run.
#pragma once

#include "shell/app_context.h"

namespace shell {

// The full-screen log window (not shown), with the current style settings.
void makeLogWindow(AppContext& ctx);
// The testing, answer and progress windows, made without shadow or growing
// whatever the style settings say; the settings are put back afterwards.
// When memory is short none is made (the handles stay NoWindow).
void makeTestingWindows(AppContext& ctx);
// Destroys the three testing windows; they must be off the screen.
void dropTestingWindows(AppContext& ctx);

}  // namespace shell
