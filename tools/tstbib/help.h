// The usage texts of the tool and of each command.
#pragma once

#include <string>

namespace tstbib {

// The text for a command ("" for the tool), or empty when there is no such command.
std::string helpText(const std::string& command);

}  // namespace tstbib
