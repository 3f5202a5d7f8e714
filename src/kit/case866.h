// Code page 866 letter case: the one home of the conversions the menus, the
// dialog, the configuration and the file names use.
#pragma once

#include <string_view>

#include "kit/types.h"

namespace kit {

// A-Z and the Cyrillic capitals А-Я (128-159); Ё (240) is not among them.
constexpr bool isCapital866(Byte c) { return (c >= 'A' && c <= 'Z') || (c >= 128 && c <= 159); }

// a-z, а-п, р-я to capitals; everything else (ё included) unchanged.
constexpr Byte upperCase866(Byte c) {
  if (c >= 'a' && c <= 'z') return static_cast<Byte>(c - 32);
  if (c >= 160 && c <= 175) return static_cast<Byte>(c - 32);  // а-п
  if (c >= 224 && c <= 239) return static_cast<Byte>(c - 80);  // р-я
  return c;
}

// The inverse: A-Z, А-П, Р-Я to small letters; Ё unchanged.
constexpr Byte lowerCase866(Byte c) {
  if (c >= 'A' && c <= 'Z') return static_cast<Byte>(c + 32);
  if (c >= 128 && c <= 143) return static_cast<Byte>(c + 32);  // А-П
  if (c >= 144 && c <= 159) return static_cast<Byte>(c + 80);  // Р-Я
  return c;
}

Text upperCase866(std::string_view text);
Text lowerCase866(std::string_view text);

}  // namespace kit
