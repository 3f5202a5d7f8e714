/*
 * Fills the command table with the entries that load and save the configuration, clear the window
 * and flip options. The handlers reach settings and screen through the context passed at each
 * call, and load and save go through hooks in Commands that may be absent.
 */
#include "shell/builtin_commands.h"

#include <utility>

#include "config/options.h"
#include "kit/cp866.h"
#include "shell/app_context.h"
#include "shell/menu_codes.h"

namespace shell {

using namespace kit::literals;

namespace {

void loadConfigFromMenu(AppContext& ctx) {
  // The hook is looked up when the command runs, so it may be installed after this handler is
  // registered.
  if (!ctx.commands.loadConfig) return;
  if (ctx.commands.loadConfig(ctx)) {
    // Colours are applied only after a load that returned true; a rejected one just writes the
    // message.
    if (ctx.commands.applyColours) ctx.commands.applyColours(ctx);
  } else {
    ctx.log().writeLine("Не получилось!"_866);
  }
}

void saveConfigFromMenu(AppContext& ctx) {
  if (ctx.commands.saveConfig) ctx.commands.saveConfig(ctx);
}

// The index is captured by value, so each code gets a handler bound to its own option.
Command toggle(int index) {
  return [index](AppContext& ctx) { config::toggleOption(ctx.toggles, ctx.settings, index); };
}

}  // namespace

void installShellCommands(Commands& commands) {
  commands.set(code::LoadConfig, loadConfigFromMenu);
  commands.set(code::SaveConfig, saveConfigFromMenu);
  commands.set(code::ClearLog, [](AppContext& ctx) { ctx.screen().clearWindow(); });
}

void installToggleCommands(Commands& commands) {
  commands.set(code::ScreenOutput, toggle(config::toggle::ScreenOutput));
  commands.set(code::FileOutput, toggle(config::toggle::FileOutput));
  commands.set(code::AppendResults, toggle(config::toggle::AppendResults));
  commands.set(code::ClearBeforeQuestion, toggle(config::toggle::ClearBeforeQuestion));
  commands.set(code::RandomiseQuestions, toggle(config::toggle::RandomiseQuestions));
}

}  // namespace shell
