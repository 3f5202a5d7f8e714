/*
 * Takes the program from the caller's screen to the point where the menu or a single test can run.
 * The order in startUp matters: the old screen is saved before anything draws, and option defaults
 * are set before the configuration is loaded over them. The memory check comes before the log and
 * testing windows are made, so a refusal leaves none of them behind. Both start forms share these
 * steps and part at the end, where the menu form shows the about window and opens a library.
 */
#include "shell/startup.h"

#include "shell/main_menu.h"
#include "shell/menu_codes.h"
#include "shell/shell_screens.h"
#include "shell/shell_windows.h"
#include "shell/take_config.h"

namespace shell {

namespace {

// Has to run before the splash, which clears the whole screen. The cells, the window and the
// cursor are kept together in ctx.startScreen.
void saveStartScreen(AppContext& ctx) {
  auto& screen = ctx.screen();
  auto& start = ctx.startScreen;
  screen.saveRect(1, 1, kit::ScreenWidth, kit::ScreenHeight, true, start.cells);
  start.window = screen.window();
  start.cursorX = screen.cursorScreenColumn();
  start.cursorY = screen.cursorScreenRow();
}

// The limit is inclusive: a largest block of exactly 256000 passes.
bool enoughMemory(AppContext& ctx) {
  if (ctx.kit.memory.largestBlock() >= MinLargestBlock) return true;
  ctx.log().writeLine("Out of memory");
  ctx.log().writeLine("Program too big to fit in memory");
  return false;
}

// Take mode's passes over a file it cannot use, with a line for the log.
std::optional<kit::Text> loadConfigAtStart(AppContext& ctx, StartForm form) {
  if (form == StartForm::Take) return loadConfigForTake(ctx);
  if (ctx.commands.loadConfig && !ctx.commands.loadConfig(ctx)) pauseForKey(ctx.kit);
  return std::nullopt;
}

// The clearing wipes whatever the window showed, so startUp writes the configuration note after
// this call.
void showLogWindow(AppContext& ctx) {
  ctx.kit.windows.show(ctx.windows.log);
  ctx.screen().clearWindow();
  ctx.screen().cursorNormal();
}

}  // namespace

void prepareRun(AppContext& ctx) {
  config::setUpOptions(ctx.toggles, ctx.settings);
  ctx.today = ctx.kit.clock.localTime();
  ctx.testStructure.testLoaded = false;
  ctx.resultLines.clear();
  library::clearLibraryTable(ctx.libraryTable);
}

bool startUp(AppContext& ctx, StartForm form) {
  const bool menu = form == StartForm::Menu;
  saveStartScreen(ctx);
  config::clearToggles(ctx.toggles, false);
  prepareRun(ctx);
  ctx.browse = ui::rememberStartDirectory(ctx.files);
  if (menu) introSplash(ctx.kit);
  ctx.kit.keyboard.setBreakCheck(false);
  if (!enoughMemory(ctx)) return false;
  // The question slots were taken with the test structure itself.
  library::clearTestStructure(ctx.testStructure);
  const std::optional<kit::Text> configNote = loadConfigAtStart(ctx, form);
  // Read before the next line replaces the current attribute with the text colour.
  ctx.savedAttr = ctx.screen().currentAttr();
  ctx.screen().setCurrentAttr(ctx.settings.textbodycolor);
  ctx.exitProcedureInstalled = true;
  if (menu) buildMainMenu(ctx);
  makeLogWindow(ctx);
  makeTestingWindows(ctx);
  showLogWindow(ctx);
  if (configNote) ctx.log().writeLine(*configNote);
  if (!menu) {
    // The style the about window leaves for every later window.
    auto& style = ctx.kit.windows.style;
    style.shadowOn = style.explodeOn = true;
    style.explodeStepDelay = 10;
    style.explodeSound = false;
    return true;
  }
  showAbout(ctx);
  ctx.commands.run(code::OpenLibrary, ctx);
  return true;
}

}  // namespace shell
