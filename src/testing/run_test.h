// RunTest: the command behind code 21. Takes the loaded test question by
// question, scores the answers, watches the time limit, shows the progress,
// and at the end has the result built, shown and written as the settings ask.
#pragma once

#include "config/settings.h"
#include "kit/kit.h"
#include "library/test_structure.h"
#include "testing/random_source.h"
#include "testing/result_lines.h"
#include "testing/run_front_end.h"
#include "testing/run_recorder.h"
#include "testing/run_state.h"

namespace testrun {

// What a run works with. Messages go to the front end's log (the log
// window whenever no testing window is shown).
struct RunContext {
  kit::Kit& kit;  // the clock, and the keyboard's delay while a file is locked
  RunFrontEnd& frontEnd;
  const config::Settings& settings;
  library::TestStructure& test;  // the run fills its scale totals
  ResultLines& resultLines;
  RunState& state;
  RandomSource& random;
  kit::LocalTime startDate;  // the day the program started, for the results file
  kit::Text bannerLine;
  // Told of the start, each answer and the end (noRecorder() without a store).
  RunRecorder& recorder;
  // The results file's respondent line (take mode with a name); empty: none.
  kit::Text nameLine{};
  // Take mode: the results file is written as soon as the result is built,
  // before it is shown, as the store's end is.
  bool fileAtResult = false;
};

void RunTest(RunContext& ctx);

}  // namespace testrun
