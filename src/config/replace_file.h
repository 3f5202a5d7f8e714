// Replacing a file whole: the new contents go to a file beside it, which is
// then renamed over it, so a failure at any point leaves the old file as it
// was and no half-written one behind.
#pragma once

#include <string>
#include <string_view>

namespace config {

// `path` in the file system's form. A symbolic link is followed, so the file
// it points to is replaced and the link stays. An existing file that may not
// be written is refused, as writing it in place would be. Every failure is a
// run-time error (kit::RunTimeError).
void replaceFile(const std::string& path, std::string_view contents);

}  // namespace config
