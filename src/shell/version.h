// The program's version, one figure for --version, the banner and the package.
#pragma once

#include <string_view>

namespace shell {

// "1.0": the project's version as the build knows it.
std::string_view programVersion();

}  // namespace shell
