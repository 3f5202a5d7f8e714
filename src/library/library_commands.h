// The library command (code 11) and the test command (code 12): the prompt
// for a library through the file chooser and the choice of a test in the
// pick list, over the scan and the load.
#pragma once

#include <cstdint>

#include "kit/console.h"
#include "kit/kit_fwd.h"
#include "kit/types.h"
#include "library/library_table.h"
#include "library/test_structure.h"
#include "ui/browse_state.h"
#include "files/file_system.h"

namespace library {

// The colour settings the two commands use, by their configuration names.
struct LibraryColours {
  kit::Byte textbodycolor = 7;
  kit::Byte textselectcolor = 7;
  kit::Byte framecolor = 7;
  kit::Byte headercolor = 7;
  kit::Byte menubodycolor = 7;
  kit::Byte menuselectcolor = 7;
};

// What the commands work with; `log` is where their lines go (the log
// window, normally kit.screen).
struct LibraryCommandContext {
  kit::Kit& kit;
  kit::Console& log;
  const files::FileSystem& files;
  ui::BrowseState& browse;
  LibraryColours colours;
};

// Asks for the library (offering `libraryFileName`), scans it into `table`
// and, on success, keeps its bare name in `libraryFileName` when the prompt
// can offer it whole (else the previous offer stays).
void openLibrary(LibraryCommandContext& ctx, LibraryTable& table, kit::Text& libraryFileName);

// The same scan of the library at `path`, with no prompt (take mode): its
// lines in the log as the command writes them. False when it did not load.
bool openLibraryAt(LibraryCommandContext& ctx, LibraryTable& table, const files::DiskPath& path);

// Lets the user pick a test of the scanned library and builds it into
// `test`; a cancelled or failed load leaves `test` as it was. The number of
// the test loaded (as the pick list numbers it), or 0.
std::uint16_t chooseTest(LibraryCommandContext& ctx, const LibraryTable& table, TestStructure& test);

}  // namespace library
