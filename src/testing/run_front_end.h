// How a testing run meets its user: the screen's three windows and answer
// bar, or plain lines for a screen reader. The run decides everything (order,
// scoring, time, recording); a front end only shows and asks.
#pragma once

#include <string_view>

#include "kit/console.h"
#include "kit/types.h"
#include "library/test_structure.h"
#include "testing/result_lines.h"
#include "testing/run_clock.h"
#include "testing/run_recorder.h"

namespace testrun {

class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  // Where the run's messages go (the active window, or lines).
  virtual kit::Console& log() = 0;
  // The run's place is made; false when it cannot be, with nothing left shown.
  virtual bool open(const RunBegun& run) = 0;
  // The place is taken off (again: nothing), the log the active window again.
  virtual void close() = 0;
  // Shows a question (its text as copied into the work buffer) and takes its
  // answer: 1..count, Interrupted (Esc), or EndWithoutAnswer (no answers).
  // `elapsed` is the run's time so far.
  virtual kit::Byte ask(const library::QuestionRecord& q, std::string_view text, Hundredths elapsed) = 0;
  virtual void progress(int percent) = 0;
  // After the last answer of a run that reached its end mark.
  virtual void questionsDone() = 0;
  // The answer came past the time limit.
  virtual void overtime() = 0;
  // Before the result is built; then, when screen output is on, the result.
  virtual void resultComing() = 0;
  virtual void showResult(const ResultLines& lines) = 0;
};

}  // namespace testrun
