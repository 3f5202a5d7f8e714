// The state of one testing run. One instance, owned by the program context.
#pragma once

#include <cstdint>
#include <optional>

#include "library/work_buffer.h"
#include "testing/run_clock.h"

namespace testrun {

struct RunState {
  std::uint16_t currentQuestion = 0;  // 1..QuestionCount, or library::EndOfTest
  std::uint16_t answeredCount = 1;    // randomised runs only
  Hundredths startTime = 0;
  bool reachedResult = false;  // the current run built its result
  // Taken when a run starts, released when it ends; question texts pass through it.
  std::optional<library::WorkBuffer> workBuffer;
};

}  // namespace testrun
