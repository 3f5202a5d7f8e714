// ChooseAnswer: the answer to one question, taken in the answer bar.
#pragma once

#include <cstdint>

#include "kit/kit.h"
#include "testing/answer_bar.h"

namespace testrun {

constexpr kit::Byte Interrupted = 0;  // Esc
// Enter on a question without answers: the test ends there.
constexpr kit::Byte EndWithoutAnswer = 0xFF;

// Lays the answers out on the bar (the answer window on top and cleared) and
// returns the chosen answer 1..count, Interrupted for Esc, or, when count is
// 0, EndWithoutAnswer for Enter. On a choice the bar is cleared and the
// chosen item's text left in it; on Esc the bar stays as it was.
kit::Byte ChooseAnswer(kit::Kit& kit, std::uint8_t count, const Answers& answers,
                       BarColours colours);

}  // namespace testrun
