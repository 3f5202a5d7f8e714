/*
 * Maps menu codes to operations on the shared context and fills that map from the separate wiring
 * modules.
 */
#include "shell/commands.h"

#include <utility>

#include "shell/app_context.h"
#include "shell/builtin_commands.h"
#include "shell/config_wiring.h"
#include "shell/library_wiring.h"
#include "shell/testing_wiring.h"
#include "shell/help_window.h"

namespace shell {

void Commands::set(kit::MenuCode code, Command command) { byCode_[code] = std::move(command); }

bool Commands::run(kit::MenuCode code, AppContext& ctx) const {
  const auto it = byCode_.find(code);
  // An entry holding an empty function counts as missing, because calling it would throw.
  if (it == byCode_.end() || !it->second) return false;
  it->second(ctx);
  return true;
}

void installCommands(AppContext& ctx) {
  // Add each command here as it is built: ctx.commands.set(code, operation).
  installShellCommands(ctx.commands);
  // Installers run in turn and set() replaces, so a code registered twice keeps the later command.
  installToggleCommands(ctx.commands);
  installLibraryCommands(ctx.commands);
  installTestingCommands(ctx.commands);
  installConfigCommands(ctx.commands);
  installHelp(ctx);
}

}  // namespace shell
