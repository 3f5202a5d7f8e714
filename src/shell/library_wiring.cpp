#include "shell/library_wiring.h"

#include "library/library_commands.h"
#include "shell/app_context.h"
#include "shell/menu_codes.h"

namespace shell {

library::LibraryCommandContext libraryContext(AppContext& ctx) {
  const config::Settings& s = ctx.settings;
  return {ctx.kit,
          ctx.log(),
          ctx.files,
          ctx.browse,
          {s.textbodycolor, s.textselectcolor, s.framecolor, s.headercolor, s.menubodycolor,
           s.menuselectcolor}};
}

void installLibraryCommands(Commands& commands) {
  commands.set(code::OpenLibrary, [](AppContext& ctx) {
    auto lc = libraryContext(ctx);
    library::openLibrary(lc, ctx.libraryTable, ctx.settings.libraryFileName);
  });
  commands.set(code::ChooseTest, [](AppContext& ctx) {
    auto lc = libraryContext(ctx);
    const std::uint16_t number = library::chooseTest(lc, ctx.libraryTable, ctx.testStructure);
    // Read once more for its digest only when runs are recorded, by the
    // bytes the scan opened (a name without a code page 866 form included).
    if (number != 0 && ctx.results.target)
      ctx.loadedTest = identifyLoadedTest(ctx.libraryTable.diskPath.bytes, number);
  });
}

}  // namespace shell
