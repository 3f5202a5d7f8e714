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

// A finished choice of the main menu: the item's code and the key that ended it.
struct Choice {
  kit::MenuCode code = code::Start;
  kit::Byte key = 0;
};

void actOnKey(AppContext& ctx, Choice& c) {
  const kit::Byte k = c.key;
  if (k == menukey::About) showAbout(ctx);
  if (k == menukey::AltS || k == menukey::AltX || k == menukey::AltC) eraseMenu(ctx);
  if (k == menukey::AltS || k == menukey::AltC) ctx.screen().clearWindow();
  if (k == menukey::AltX) c.code = code::Exit;
  if (k == menukey::Enter) {
    if (!keepsMenuOpen(c.code)) eraseMenu(ctx);
    ctx.commands.run(c.code, ctx);
  }
}

// One pass with a finished choice; true when the user has confirmed leaving.
bool handleChoice(AppContext& ctx, Choice& c) {
  actOnKey(ctx, c);
  return c.code == code::Exit && exitConfirmation(ctx);
}

}  // namespace

bool exitConfirmation(AppContext& ctx) {
  auto& screen = ctx.screen();
  screen.write("Вы хотите уйти? "_866);
  const int confirmation =
      ui::choiceDialog(ctx.kit, screen.cursorScreenColumn(), screen.cursorScreenRow(),
                       ctx.settings.textbodycolor, ctx.settings.textselectcolor, ui::choice::No);
  screen.write("\r\n");
  return confirmation == ui::choice::Yes;
}

void mainLoop(AppContext& ctx) {
  Choice c;
  for (;;) {
    {
      const kit::Help::Place help(ctx.kit.help, "menu");
      c.code = ctx.kit.menus.choose(ctx.mainMenu, c.key);
    }
    // A failed menu system returns at once without reading a key: the loop
    // could never be left, so the program ends as after a confirmed exit.
    if (ctx.kit.menus.failed()) return;
    if (handleChoice(ctx, c)) return;
  }
}

}  // namespace shell
