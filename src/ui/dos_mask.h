// DOS wildcards on code page 866 names.
#pragma once

#include <string_view>

namespace ui {

// "*" matches any run of characters, "?" exactly one, case-insensitively in
// code page 866. A mask ending in ".*" also matches names without a dot, so
// "*.*" matches every name and "tst.*" matches "tst".
bool matchesMask(std::string_view name, std::string_view mask);

}  // namespace ui
