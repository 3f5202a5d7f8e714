/*
 * Fills the command table with the configuration actions and redraws the shell when the colours
 * change. Load, save and compare are set as hooks on the table, while the colour and editor items
 * are registered by menu code. A colour choice goes from its code to a slot, through the dialog
 * and on to applyColours.
 */
#include "shell/config_wiring.h"

#include "config/colour_dialog.h"
#include "config/config_file.h"
#include "config/setting_editors.h"
#include "shell/app_context.h"
#include "shell/main_menu.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"

namespace shell {

namespace {

// The arguments are cell count, row, first column and attribute: the two full frame rows first,
// then for each inner row its left frame cell, body and right frame cell.
void recolourLogWindow(AppContext& ctx) {
  auto& screen = ctx.screen();
  const config::Settings& s = ctx.settings;
  screen.recolourCells(kit::ScreenWidth, 1, 1, s.framecolor);
  screen.recolourCells(kit::ScreenWidth, kit::ScreenHeight, 1, s.framecolor);
  for (int y = 2; y < kit::ScreenHeight; ++y) {
    screen.recolourCells(1, y, 1, s.framecolor);
    screen.recolourCells(kit::ScreenWidth - 2, y, 2, s.textbodycolor);
    screen.recolourCells(1, y, kit::ScreenWidth, s.framecolor);
  }
}

}  // namespace

void applyColours(AppContext& ctx) {
  // The old menu must go first: buildMainMenu overwrites the handle in ctx.mainMenu, and without
  // it the old menu could not be destroyed.
  ctx.kit.menus.destroy(ctx.mainMenu);
  buildMainMenu(ctx);
  dropTestingWindows(ctx);
  makeTestingWindows(ctx);
  recolourLogWindow(ctx);
  ctx.screen().setCurrentAttr(ctx.settings.textbodycolor);
}

void chooseColour(AppContext& ctx, kit::MenuCode code) {
  // Slots count from 1: code 411 gives slot 1, code 417 gives slot 7.
  const int slot = static_cast<int>(code - code::FirstColour) + 1;
  config::colourDialog(ctx.kit, config::colourSampleText(slot),
                       config::colourOfSlot(ctx.settings, slot));
  applyColours(ctx);
}

void installConfigCommands(Commands& commands) {
  commands.loadConfig = [](AppContext& ctx) {
    return config::loadConfig(ctx.settings, ctx.screen(), ctx.files);
  };
  commands.saveConfig = [](AppContext& ctx) {
    config::saveConfig(ctx.settings, ctx.screen(), ctx.files);
  };
  commands.configUnchanged = [](AppContext& ctx) {
    return config::configFileHolds(ctx.settings, ctx.files);
  };
  commands.applyColours = applyColours;
  for (kit::MenuCode c = code::FirstColour; c <= code::LastColour; ++c) {
    // c is captured by value, so each command keeps its own code when the loop moves on.
    commands.set(c, [c](AppContext& ctx) { chooseColour(ctx, c); });
  }
  commands.set(code::RandomCount, [](AppContext& ctx) {
    // The guard needs a name to live until the lambda returns; a temporary would end before the
    // editor runs.
    const kit::Help::Place help(ctx.kit.help, "editor");
    config::editRandomCount(ctx.kit.editor, ctx.settings);
  });
  commands.set(code::TimeLimit, [](AppContext& ctx) {
    const kit::Help::Place help(ctx.kit.help, "editor");
    config::editTimeLimit(ctx.kit.editor, ctx.settings);
  });
  commands.set(code::ResultsFile, [](AppContext& ctx) {
    const kit::Help::Place help(ctx.kit.help, "editor");
    config::editResultsFileName(ctx.kit.editor, ctx.settings);
  });
  commands.set(code::ConfigFile, [](AppContext& ctx) {
    const kit::Help::Place help(ctx.kit.help, "editor");
    config::editConfigFileName(ctx.kit.editor, ctx.settings);
  });
}

}  // namespace shell
