// Writing to the terminal's descriptor without stdio buffering.
#pragma once

#include <string_view>

namespace terminal {

// Writes every byte, retrying after signals. Stops quietly when the
// descriptor fails: a terminal that has gone away can take nothing more.
void writeAll(int fd, std::string_view bytes);

}  // namespace terminal
