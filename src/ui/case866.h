// Code page 866 case conversion and the split of a colour attribute.
#pragma once

#include <string_view>

#include "kit/types.h"

namespace ui {

// a-z, а-п, р-я to capitals; everything else (ё included) unchanged.
kit::Byte upperCase866(kit::Byte c);
kit::Text upperCase866(std::string_view text);
// The inverse: A-Z, А-П, Р-Я to small letters; Ё unchanged.
kit::Byte lowerCase866(kit::Byte c);
kit::Text lowerCase866(std::string_view text);

struct ColourParts {
  int text = 0;        // bits 0-3
  int background = 0;  // bits 4-6
  int blink = 0;       // bit 7
  friend bool operator==(const ColourParts&, const ColourParts&) = default;
};
ColourParts splitColour(kit::Byte attr);

}  // namespace ui
