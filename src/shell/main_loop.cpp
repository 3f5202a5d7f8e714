#include "shell/main_loop.h"

#include <algorithm>

#include "kit/cp866.h"
#include "shell/menu_codes.h"
#include "shell/shell_screens.h"
#include "ui/choice_dialog.h"

namespace shell {

using namespace kit::literals;

namespace {

bool keepsMenuOpen(kit::MenuCode c) {
  return std::ranges::find(code::KeepOpen, c) != code::KeepOpen.end();
}

void eraseMenu(AppContext& ctx) { ctx.kit.menus.erase(ctx.mainMenu, false); }

void actOnKey(AppContext& ctx) {
  const kit::Byte k = ctx.lastKey;
  if (k == menukey::About) showAbout(ctx);
  if (k == menukey::AltS || k == menukey::AltX || k == menukey::AltC) eraseMenu(ctx);
  if (k == menukey::AltS || k == menukey::AltC) ctx.screen().clearWindow();
  if (k == menukey::AltX) ctx.currentCode = code::Exit;
  if (k == menukey::Enter) {
    if (!keepsMenuOpen(ctx.currentCode)) eraseMenu(ctx);
    ctx.commands.run(ctx.currentCode, ctx);
  }
}

// One pass with the code and key of a finished choice; true when the user
// has confirmed leaving.
bool handleChoice(AppContext& ctx) {
  actOnKey(ctx);
  return ctx.currentCode == code::Exit && exitConfirmation(ctx);
}

}  // namespace

bool exitConfirmation(AppContext& ctx) {
  auto& screen = ctx.screen();
  screen.write("Вы хотите уйти? "_866);
  ctx.confirmation =
      ui::choiceDialog(ctx.kit, screen.cursorScreenColumn(), screen.cursorScreenRow(),
                       ctx.settings.textbodycolor, ctx.settings.textselectcolor, ui::choice::No);
  screen.write("\r\n");
  return ctx.confirmation == ui::choice::Yes;
}

void mainLoop(AppContext& ctx) {
  for (;;) {
    {
      const kit::Help::Place help(ctx.kit.help, "menu");
      ctx.currentCode = ctx.kit.menus.choose(ctx.mainMenu, ctx.lastKey);
    }
    // A failed menu system returns at once without reading a key: the loop
    // could never be left, so the program ends as after a confirmed exit.
    if (ctx.kit.menus.failed()) return;
    if (handleChoice(ctx)) return;
  }
}

}  // namespace shell
