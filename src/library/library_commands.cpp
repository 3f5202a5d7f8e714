#include "library/library_commands.h"

#include <utility>

#include "kit/cp866.h"
#include "kit/kit.h"
#include "library/library_scan.h"
#include "library/test_load.h"
#include "ui/file_chooser.h"
#include "ui/full_name.h"
#include "ui/pick_list.h"

namespace library {
namespace {

using namespace kit::literals;

constexpr int PromptColumn = 4, PromptRow = 4, PromptWidth = 30;
constexpr int ListColumn = 4, ListRow = 4;

// The chooser matched the name as typed; with ".bib" appended the name must
// be matched again (TST.BIB copied from DOS for a typed "tst").
kit::Text withExtensionMatched(const ui::FileSystem& files, const kit::Text& chosen) {
  const kit::Text name = withLibraryExtension(chosen);
  if (name == chosen) return name;
  return ui::shownName(ui::matchTypedCase(files, ui::diskName(name)));
}

}  // namespace

void openLibrary(LibraryCommandContext& ctx, LibraryTable& table, kit::Text& libraryFileName) {
  const LibraryColours& c = ctx.colours;
  kit::Text name = libraryFileName;
  const ui::ChooserColours colours{c.textselectcolor, c.headercolor, c.menubodycolor,
                                   c.menuselectcolor};
  if (!ui::fileChooser(ctx.kit, ctx.files, ctx.browse, PromptColumn, PromptRow, PromptWidth,
                       colours, " Введите имя файла библиотеки: "_866, name)) {
    ctx.log.writeLine("Отмена загрузки!"_866);
    return;
  }
  name = withExtensionMatched(ctx.files, name);
  const auto file = FileLibraryReader::open(name);
  if (!file) {
    ctx.log.writeLine("Ошибка при попытке открыть файл "_866 + name);
    return;
  }
  if (!scanLibrary(*file, name, table, ctx.log)) return;
  // A name the prompt cannot offer whole leaves the previous offer.
  if (auto bare = bareLibraryName(table.libraryPath)) libraryFileName = std::move(*bare);
}

std::uint16_t chooseTest(LibraryCommandContext& ctx, const LibraryTable& table, TestStructure& test) {
  if (!table.loaded) {
    ctx.log.writeLine("Библиотека не загружена!"_866);
    return 0;
  }
  if (table.count == 0) {
    ctx.log.writeLine("В библиотеке нет ни одного теста!"_866);
    return 0;
  }
  std::vector<kit::Text> names = testNameList(table);
  const ui::PickListColours colours{ctx.colours.textbodycolor, ctx.colours.framecolor,
                                    ctx.colours.textselectcolor};
  std::uint16_t choice = 0;
  if (!ui::pickList(ctx.kit, ListColumn, ListRow, colours, table.count, " Ваш выбор: "_866, "",
                    names, choice)) {
    ctx.log.writeLine("Отмена загрузки"_866);
    return 0;
  }
  return loadTest(table, choice, test, ctx.log) ? choice : 0;
}

}  // namespace library
