// The program's context: the single instances the whole program shares,
// owned here and passed explicitly to every operation.
#pragma once

#include <optional>
#include <vector>

#include "config/options.h"
#include "config/settings.h"
#include "kit/kit.h"
#include "library/library_table.h"
#include "library/test_structure.h"
#include "shell/commands.h"
#include "shell/results_wiring.h"
#include "testing/plain_front_end.h"
#include "testing/random_source.h"
#include "testing/result_lines.h"
#include "testing/run_state.h"
#include "ui/browse_state.h"
#include "files/file_system.h"

namespace shell {

struct ShellWindows {
  kit::WindowHandle log = kit::NoWindow;
  kit::WindowHandle testing = kit::NoWindow;
  kit::WindowHandle answer = kit::NoWindow;
  kit::WindowHandle progress = kit::NoWindow;
};

// The screen as it was when the program started.
struct StartScreen {
  std::optional<kit::SavedCells> cells;
  kit::Rect window;
  int cursorX = 1, cursorY = 1;
};

struct AppContext {
  AppContext(kit::Kit& theKit, const files::FileSystem& theFiles) : kit(theKit), files(theFiles) {}
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  kit::Screen& screen() { return kit.screen; }
  // Where every command writes its messages (the active text window, or in
  // plain line mode the lines).
  kit::Console& log() { return plain != nullptr ? plain->log() : static_cast<kit::Console&>(kit.screen); }

  kit::Kit& kit;
  const files::FileSystem& files;

  config::Settings settings;
  config::ToggleTable toggles;
  ShellWindows windows;
  kit::MenuHandle mainMenu = kit::NoMenu;
  Commands commands;

  library::LibraryTable libraryTable;
  library::TestStructure testStructure;  // its 350 question slots live for the whole run
  testrun::ResultLines resultLines;      // the last completed run's result; the count is size()
  testrun::RunState run;                 // the testing run's state and work buffer
  testrun::RandomSource random;          // the one random service of the runs
  ui::BrowseState browse;
  kit::LocalTime today;                  // taken once at start-up
  ResultsSetup results;                  // the store runs are recorded in, if any
  testrun::PlainFrontEnd* plain = nullptr;  // plain line mode: the run's lines (owned by main)
  LoadedTest loadedTest;                 // where the loaded test came from (with a store)

  // The shell's own state.
  kit::Byte savedAttr = 7;
  bool exitProcedureInstalled = false;
  StartScreen startScreen;
};

}  // namespace shell
