#include "shell/program.h"

#include "config/config_file.h"
#include "kit/cp866.h"
#include "kit/exit_request.h"
#include "kit/runtime_error.h"
#include "kit/scoped_window.h"
#include "kit/strings.h"
#include "shell/banner.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace shell {

using namespace kit::literals;

namespace {

void writeLines(kit::Console& out, const std::vector<kit::Text>& lines) {
  for (const kit::Text& line : lines) out.writeLine(line);
}

// The save at exit is left out when the file already holds the settings, and
// a file or directory that may not be written (another user's, in a shared
// directory) is reported and the exit goes on; any other failure of the
// save is the run-time error. The note, if any, for the restored terminal.
std::optional<kit::Text> saveAtExit(AppContext& ctx) {
  if (!ctx.commands.saveConfig) return std::nullopt;
  if (ctx.commands.configUnchanged && ctx.commands.configUnchanged(ctx)) return std::nullopt;
  try {
    ctx.commands.saveConfig(ctx);
  } catch (const kit::RunTimeError& error) {
    if (!config::isWriteRefusal(error.code())) throw;
    const kit::Text note =
        "Конфигурация не сохранена: нет права записи в файл "_866 + ctx.settings.configFileName;
    ctx.log().writeLine(note);
    return note;
  }
  return std::nullopt;
}

// The log window comes off by its own handle, whatever else is on the screen.
void closeLogWindow(AppContext& ctx) {
  kit::hideWindow(ctx.kit.windows, ctx.windows.log);
  ctx.kit.windows.destroy(ctx.windows.log);
  ctx.windows.log = kit::NoWindow;
}

std::optional<kit::Text> shutDown(AppContext& ctx) {
  std::optional<kit::Text> note = saveAtExit(ctx);
  closeLogWindow(ctx);
  return note;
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
  Ending ending{error.code(), ctx.screen().cells(), {}, std::nullopt};
  if (ctx.exitProcedureInstalled) ending.lines = emergencyExit(ctx, true);
  const kit::Text report = runTimeErrorLine(error.code(), error.what());
  ctx.log().writeLine(report);
  ending.lines.push_back(report);
  ctx.screen().flush();
  return ending;
}

Ending endNormally(AppContext& ctx, int status, const std::optional<kit::Text>& note = std::nullopt) {
  Ending ending{status, std::nullopt, {}, std::nullopt};
  if (ctx.exitProcedureInstalled) ending.lines = emergencyExit(ctx, false);
  if (note) {
    ctx.log().writeLine(*note);
    ending.lines.push_back(*note);
  }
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
      return Ending{0, std::nullopt, {"Out of memory", "Program too big to fit in memory"}, std::nullopt};
    }
    try {
      mainLoop(ctx);
    } catch (const kit::ExitRequested&) {
      // Confirmed where the screen could not show the question (a terminal
      // too small): the same end as "Yes" to it, wherever the program was.
    }
    const std::optional<kit::Text> note = shutDown(ctx);
    return endNormally(ctx, 0, note);
  } catch (const kit::ExitRequested&) {
    // Still starting: nothing was changed that the end would save.
    return endNormally(ctx, 0);
  } catch (const kit::RunTimeError& error) {
    return endAfterError(ctx, error);
  } catch (const kit::BreakRequested&) {
    return endNormally(ctx, BreakExitStatus);
  }
}

Ending runTakeMode(AppContext& ctx, const std::function<int(AppContext&, std::optional<std::string>&)>& take) {
  try {
    if (!startUp(ctx, StartForm::Take)) {
      ctx.screen().flush();
      // Take mode ends with 0 only when the run reached its end.
      return Ending{1, std::nullopt, {"Out of memory", "Program too big to fit in memory"}, std::nullopt};
    }
    std::optional<std::string> complaint;
    const int status = take(ctx, complaint);
    closeLogWindow(ctx);
    Ending ending = endNormally(ctx, status);
    ending.complaint = std::move(complaint);
    return ending;
  } catch (const kit::ExitRequested&) {
    // Left through the small terminal's own question. A run that reached
    // its result is done: it is in the store and the file already.
    return endNormally(ctx, ctx.run.reachedResult ? 0 : TakeInterruptedStatus);
  } catch (const kit::RunTimeError& error) {
    return endAfterError(ctx, error);
  } catch (const kit::BreakRequested&) {
    return endNormally(ctx, ctx.run.reachedResult ? 0 : BreakExitStatus);
  }
}

}  // namespace shell
