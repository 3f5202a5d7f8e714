// The main menu: a bar of five entries, their submenus and the colour submenu.
#pragma once

#include "shell/app_context.h"

namespace shell {

// Makes the menu from the current colours and stores its handle in the
// context; it is not shown. Bound items show the Settings texts.
void buildMainMenu(AppContext& ctx);

}  // namespace shell
