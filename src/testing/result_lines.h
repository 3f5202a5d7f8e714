// The result of a run: the texts of the score ranges the scale totals fall
// in, under a centred heading, the test title and the scale names.
#pragma once

#include <cstddef>
#include <vector>

#include "kit/types.h"
#include "library/test_structure.h"

namespace testrun {

// Lines of at most ResultLineWidth characters; the count is size(), at most
// MaxResultLines. Empty before the first completed run.
using ResultLines = std::vector<kit::Text>;

constexpr std::size_t MaxResultLines = 255;
constexpr std::size_t ResultLineWidth = 76;

// Replaces `lines` by the result for test.scaleTotals. A result that would
// need more than MaxResultLines lines keeps its first MaxResultLines.
void BuildResultLines(const library::TestStructure& test, ResultLines& lines);

}  // namespace testrun
