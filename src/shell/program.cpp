#include "shell/program.h"

#include "kit/cp866.h"
#include "kit/exit_request.h"
#include "kit/runtime_error.h"
#include "kit/scoped_window.h"
#include "kit/strings.h"
#include "shell/banner.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace shell {

using namespace kit::literals;

namespace {

void writeLines(kit::Console& out, const std::vector<kit::Text>& lines) {
  for (const kit::Text& line : lines) out.writeLine(line);
}

// The log window comes off by its own handle, whatever else is on the screen.
void shutDown(AppContext& ctx) {
  if (ctx.commands.saveConfig) ctx.commands.saveConfig(ctx);
  kit::hideWindow(ctx.kit.windows, ctx.windows.log);
  ctx.kit.windows.destroy(ctx.windows.log);
  ctx.windows.log = kit::NoWindow;
}

void restoreStartScreen(AppContext& ctx) {
  auto& screen = ctx.screen();
  auto& start = ctx.startScreen;
  screen.restoreRect(1, 1, kit::ScreenWidth, kit::ScreenHeight, true, start.cells);
  screen.setWindow(start.window);
  screen.moveCursorScreen(start.cursorX, start.cursorY);
}

// The run-time library's own report of an error.
kit::Text runTimeErrorLine(int code, const char* what) {
  kit::Text line = "Runtime error " + kit::numberToText(code);
  if (what != nullptr && *what != '\0') line += ": " + kit::cp866::fromUtf8(what);
  return line;
}

Ending endAfterError(AppContext& ctx, const kit::RunTimeError& error) {
  Ending ending{error.code(), ctx.screen().cells(), {}};
  if (ctx.exitProcedureInstalled) ending.lines = emergencyExit(ctx, true);
  const kit::Text report = runTimeErrorLine(error.code(), error.what());
  ctx.log().writeLine(report);
  ending.lines.push_back(report);
  ctx.screen().flush();
  return ending;
}

Ending endNormally(AppContext& ctx, int status) {
  Ending ending{status, std::nullopt, {}};
  if (ctx.exitProcedureInstalled) ending.lines = emergencyExit(ctx, false);
  ctx.screen().flush();
  return ending;
}

}  // namespace

std::vector<kit::Text> emergencyExit(AppContext& ctx, bool afterRunTimeError) {
  ctx.screen().setCurrentAttr(ctx.savedAttr);
  std::vector<kit::Text> written;
  if (afterRunTimeError) {
    written = {"", "Программа экстренно прекратила работу в результате ошибки"_866, ""};
  } else {
    restoreStartScreen(ctx);
  }
  for (const kit::Text& line : bannerLines()) written.push_back(line);
  writeLines(ctx.log(), written);
  // The exit procedure runs once; what follows is the run-time library's.
  ctx.exitProcedureInstalled = false;
  return written;
}

Ending runProgram(AppContext& ctx) {
  try {
    if (!startUp(ctx)) {
      ctx.screen().flush();
      return Ending{0, std::nullopt, {"Out of memory", "Program too big to fit in memory"}};
    }
    try {
      mainLoop(ctx);
    } catch (const kit::ExitRequested&) {
      // Confirmed where the screen could not show the question (a terminal
      // too small): the same end as "Yes" to it, wherever the program was.
    }
    shutDown(ctx);
    return endNormally(ctx, 0);
  } catch (const kit::ExitRequested&) {
    // Still starting: nothing was changed that the end would save.
    return endNormally(ctx, 0);
  } catch (const kit::RunTimeError& error) {
    return endAfterError(ctx, error);
  } catch (const kit::BreakRequested&) {
    return endNormally(ctx, BreakExitStatus);
  }
}

}  // namespace shell
