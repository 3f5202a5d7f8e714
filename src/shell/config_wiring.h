// The configuration commands wired to their codes and to the shell's hooks:
// load and save of the colours, the colour dialog, the setting editors.
#pragma once

#include "shell/commands.h"

namespace shell {

struct AppContext;

void installConfigCommands(Commands& commands);

// Rebuilds the screen in the colours now in Settings: the main menu and the
// testing windows made again, the log window recoloured, CurrentAttr set.
void applyColours(AppContext& ctx);
// The colour dialog for the slot of code 411-417, then applyColours whatever
// the dialog's outcome.
void chooseColour(AppContext& ctx, kit::MenuCode code);

}  // namespace shell
