// The kit by name only, for headers that take it by reference; the code that
// uses it includes kit/kit.h.
#pragma once

namespace kit {
class Kit;
}  // namespace kit
