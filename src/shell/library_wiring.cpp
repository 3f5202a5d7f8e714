#include "shell/library_wiring.h"

#include "library/library_commands.h"
#include "shell/app_context.h"
#include "shell/menu_codes.h"

namespace shell {

namespace {

library::LibraryCommandContext libraryContext(AppContext& ctx) {
  const config::Settings& s = ctx.settings;
  return {ctx.kit,
          ctx.log(),
          ctx.files,
          ctx.browse,
          {s.textbodycolor, s.textselectcolor, s.framecolor, s.headercolor, s.menubodycolor,
           s.menuselectcolor}};
}

}  // namespace

void installLibraryCommands(Commands& commands) {
  commands.set(code::OpenLibrary, [](AppContext& ctx) {
    auto lc = libraryContext(ctx);
    library::openLibrary(lc, ctx.libraryTable, ctx.settings.libraryFileName);
  });
  commands.set(code::ChooseTest, [](AppContext& ctx) {
    auto lc = libraryContext(ctx);
    library::chooseTest(lc, ctx.libraryTable, ctx.testStructure);
  });
}

}  // namespace shell
