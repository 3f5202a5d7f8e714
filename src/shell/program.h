// The whole run of the program: start-up, the main loop, shutdown and the
// exit procedure, with the way it ended for the caller to show on the
// restored terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/types.h"
#include "shell/app_context.h"

namespace shell {

// Exit status after Ctrl+C while BreakCheck is on (128 + SIGINT).
constexpr int BreakExitStatus = 130;

struct Ending {
  int status = 0;
  // After a run-time error: the program's last screen before the error lines.
  std::optional<kit::CellBuffer> lastScreen;
  // Lines to write on the restored terminal, after lastScreen.
  std::vector<kit::Text> lines;
  // A plain message for standard error, after the terminal is given back.
  std::optional<std::string> complaint;
};

// Runs the start-up steps, the main loop and the shutdown. A run-time error
// or a break request ends the run through the exit procedure.
Ending runProgram(AppContext& ctx);

// Take mode: the start-up without the menu, then `take` (which returns the
// exit status and may leave a complaint), then the end without a save of the
// configuration. A run-time error or a break request ends it as in
// runProgram.
Ending runTakeMode(AppContext& ctx, const std::function<int(AppContext&, std::optional<std::string>&)>& take);

// The exit procedure: the start screen back (or, after a run-time error, the
// error lines in the active window), then the banner lines. Returns what was
// written, in order.
std::vector<kit::Text> emergencyExit(AppContext& ctx, bool afterRunTimeError);

}  // namespace shell
