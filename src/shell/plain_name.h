// Take mode's name asked as a line (--plain --ask-name): what the name window
// would refuse with a beep is refused in words, and nothing is changed
// silently.
#pragma once

#include <optional>

#include "kit/types.h"
#include "testing/plain_lines.h"

namespace shell {

// The name typed, blanks trimmed and runs of them made one (code page 866),
// or nothing after a line with Esc or the end of the input. An empty name, a
// name longer than `maxLength` and one with a character code page 866 has no
// form for (NUL in the line, as PlainLines gives it) are refused and asked
// again.
std::optional<kit::Text> askNameInLines(testrun::PlainLines& lines, std::size_t maxLength);

// Blanks trimmed and each run of them made one.
kit::Text singleBlanks(std::string_view text);

}  // namespace shell
