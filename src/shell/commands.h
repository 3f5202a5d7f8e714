// The dispatch table of the main menu's item codes and the few operations
// the shell calls at fixed points (configuration load and save, the colour
// change). Each command registers itself here; a code without an entry does
// nothing.
#pragma once

#include <functional>
#include <map>

#include "kit/menus.h"

namespace shell {

struct AppContext;

using Command = std::function<void(AppContext&)>;

class Commands {
 public:
  // Registers (or replaces) the command of an item code.
  void set(kit::MenuCode code, Command command);
  // Runs the code's command; false when none is registered.
  bool run(kit::MenuCode code, AppContext& ctx) const;

  // Start-up and menu code 42: loads the colours; false when a line was
  // rejected. Absent: nothing is loaded and start-up goes on.
  std::function<bool(AppContext&)> loadConfig;
  // Menu code 43 and the shutdown: saves the colours. Absent: nothing saved.
  std::function<void(AppContext&)> saveConfig;
  // Whether the file already holds what a save would write: the save at
  // exit is then left out. Absent: the exit always saves.
  std::function<bool(AppContext&)> configUnchanged;
  // After a successful load from the menu: the screen, the menu and the
  // testing windows take the new colours.
  std::function<void(AppContext&)> applyColours;

 private:
  std::map<kit::MenuCode, Command> byCode_;
};

// Registers every command of the program. The one place where the program's
// commands are wired to their codes.
void installCommands(AppContext& ctx);

}  // namespace shell
