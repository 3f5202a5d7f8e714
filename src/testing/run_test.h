// RunTest: the command behind code 21. Takes the loaded test question by
// question, scores the answers, watches the time limit, shows the progress,
// and at the end has the result built, shown and written as the settings ask.
#pragma once

#include <functional>

#include "config/settings.h"
#include "kit/kit.h"
#include "library/test_structure.h"
#include "testing/random_source.h"
#include "testing/result_lines.h"
#include "testing/run_recorder.h"
#include "testing/run_state.h"

namespace testrun {

// The three windows of a run, made by the shell.
struct RunWindows {
  kit::WindowHandle testing = kit::NoWindow;
  kit::WindowHandle answer = kit::NoWindow;
  kit::WindowHandle progress = kit::NoWindow;
};

// What a run works with. Messages go to the active text window (the log
// window whenever no testing window is shown).
struct RunContext {
  kit::Kit& kit;
  RunWindows windows;
  const config::Settings& settings;
  library::TestStructure& test;  // the run fills its scale totals
  ResultLines& resultLines;
  RunState& state;
  RandomSource& random;
  kit::LocalTime startDate;  // the day the program started, for the results file
  kit::Text bannerLine;
  // The key pause in the active window ("Для продолжения нажмите любую клавишу...").
  std::function<void(kit::Kit&)> pauseForKey;
  int pausePromptWidth = 0;  // the columns its prompt takes
  // Told of the start, each answer and the end (noRecorder() without a store).
  RunRecorder& recorder;
  // The results file's respondent line (take mode with a name); empty: none.
  kit::Text nameLine{};
};

void RunTest(RunContext& ctx);

}  // namespace testrun
