// What the build says of itself: the program's version (one figure for
// --version, the banner, the tools and the package) and the identity of the
// build, which the engine module must share with the program that loads it.
#pragma once

#include <string_view>

namespace version {

// "1.0": the project's version as the build knows it.
std::string_view programVersion();

// The version, the compiler, the build type and a digest of the headers
// whose types cross into the engine module: two builds that differ in any
// of these lay out std::string, Store or RunRecord differently.
std::string_view buildIdentity();

}  // namespace version
