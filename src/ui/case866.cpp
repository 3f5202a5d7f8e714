#include "ui/case866.h"

namespace ui {

kit::Byte upperCase866(kit::Byte c) {
  if (c >= 'a' && c <= 'z') return static_cast<kit::Byte>(c - 32);
  if (c >= 160 && c <= 175) return static_cast<kit::Byte>(c - 32);  // а-п
  if (c >= 224 && c <= 239) return static_cast<kit::Byte>(c - 80);  // р-я
  return c;
}

kit::Byte lowerCase866(kit::Byte c) {
  if (c >= 'A' && c <= 'Z') return static_cast<kit::Byte>(c + 32);
  if (c >= 128 && c <= 143) return static_cast<kit::Byte>(c + 32);  // А-П
  if (c >= 144 && c <= 159) return static_cast<kit::Byte>(c + 80);  // Р-Я
  return c;
}

kit::Text upperCase866(std::string_view text) {
  kit::Text out(text);
  for (auto& c : out) c = static_cast<char>(upperCase866(static_cast<kit::Byte>(c)));
  return out;
}

kit::Text lowerCase866(std::string_view text) {
  kit::Text out(text);
  for (auto& c : out) c = static_cast<char>(lowerCase866(static_cast<kit::Byte>(c)));
  return out;
}

ColourParts splitColour(kit::Byte attr) {
  return {attr & 0x0F, (attr >> 4) & 0x07, (attr >> 7) & 0x01};
}

}  // namespace ui
