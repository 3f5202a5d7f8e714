// The viewer of the last result: 18 lines at a time in the testing window,
// scrolled with the cursor keys until Esc.
#pragma once

#include "kit/kit.h"
#include "kit/types.h"
#include "testing/result_lines.h"

namespace testrun {

// Expects the testing window on top (its interior the active text window,
// 76 x 18). Rows past the last line show blank. Returns on Esc; `lines`
// are left as they are.
void ViewResults(kit::Kit& kit, const ResultLines& lines, kit::Byte textBodyColour);

}  // namespace testrun
