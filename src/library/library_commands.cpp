/*
 * Carries out the user's commands to open a test library and to pick a test from it. Opening asks
 * for a file name, settles the path on disk, scans the file into the library table and then
 * updates the name offered by the next prompt. Choosing works on that table, so a library has to
 * be loaded first. Cancelled prompts and files that cannot be opened are reported in the log.
 */
#include "library/library_commands.h"

#include <utility>

#include "kit/cp866.h"
#include "kit/kit.h"
#include "library/library_scan.h"
#include "library/test_load.h"
#include "ui/file_chooser.h"
#include "files/full_name.h"
#include "ui/pick_list.h"

namespace library {
namespace {

using namespace kit::literals;

constexpr int PromptColumn = 4, PromptRow = 4, PromptWidth = 30;
constexpr int ListColumn = 4, ListRow = 4;

// The chooser matched the name as typed; with ".bib" appended the name must
// be matched again (TST.BIB copied from DOS for a typed "tst"). On the disk
// path: "." and ".bib" are the same bytes in both forms.
files::DiskPath withExtensionMatched(const files::FileSystem& files, const files::DiskPath& chosen) {
  const kit::Text bytes = withLibraryExtension(chosen.bytes);
  // A name that already had its extension comes back unchanged, and the chooser's match stands
  // without another search.
  if (bytes == chosen.bytes) return chosen;
  return files::DiskPath{files::matchTypedCase(files, bytes)};
}

}  // namespace

void openLibrary(LibraryCommandContext& ctx, LibraryTable& table, kit::Text& libraryFileName) {
  const LibraryColours& c = ctx.colours;
  // The prompt edits a copy, so cancelling or failing to load leaves the caller's name as it was.
  kit::Text name = libraryFileName;
  files::DiskPath path;
  const ui::ChooserColours colours{c.textselectcolor, c.headercolor, c.menubodycolor,
                                   c.menuselectcolor};
  if (!ui::fileChooser(ctx.kit, ctx.files, ctx.browse, PromptColumn, PromptRow, PromptWidth,
                       colours, " Введите имя файла библиотеки: "_866, name, path)) {
    ctx.log.writeLine("Отмена загрузки!"_866);
    return;
  }
  if (!openLibraryAt(ctx, table, withExtensionMatched(ctx.files, path))) return;
  // A name the prompt cannot offer whole leaves the previous offer.
  if (auto bare = bareLibraryName(table.libraryPath)) libraryFileName = std::move(*bare);
}

bool openLibraryAt(LibraryCommandContext& ctx, LibraryTable& table, const files::DiskPath& path) {
  // The shown form serves the messages and the scan, while the file itself is opened by its disk
  // path.
  const kit::Text name = path.shown();
  const auto file = FileLibraryReader::open(path);
  if (!file) {
    ctx.log.writeLine("Ошибка при попытке открыть файл "_866 + name);
    return false;
  }
  if (!scanLibrary(*file, name, table, ctx.log)) return false;
  // The disk path is recorded only after a successful scan; a failed open or scan returns before
  // this and leaves the field untouched here.
  table.diskPath = path;
  return true;
}

// Returns the number of the test loaded into `test`, or 0 when there is no library, the library is
// empty, the list is cancelled or the load fails.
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
  // The choice counts only if the test really loads, so a caller that gets a nonzero number can
  // rely on loadTest having succeeded.
  return loadTest(table, choice, test, ctx.log) ? choice : 0;
}

}  // namespace library
