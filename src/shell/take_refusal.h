// A refusal in take mode once the terminal is the program's: shown in a
// window of its own, in Russian, until a key, or for RefusalShownMs when no
// key comes (a login session would close before a line on standard error
// could be read).
#pragma once

#include <vector>

#include "kit/types.h"
#include "shell/app_context.h"

namespace shell {

inline constexpr int RefusalShownMs = 15000;

void showRefusal(AppContext& ctx, const std::vector<kit::Text>& lines);

// The words of each refusal (code page 866).
std::vector<kit::Text> onceRefusalLines();
std::vector<kit::Text> changedLibraryLines();

}  // namespace shell
