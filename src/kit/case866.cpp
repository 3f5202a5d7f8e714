/*
 * Applies the single-byte case conversions to each byte of a copy, so the text keeps its length.
 */
#include "kit/case866.h"

namespace kit {

Text upperCase866(std::string_view text) {
  Text out(text);
  for (auto& c : out) c = static_cast<char>(upperCase866(static_cast<Byte>(c)));
  return out;
}

Text lowerCase866(std::string_view text) {
  Text out(text);
  for (auto& c : out) c = static_cast<char>(lowerCase866(static_cast<Byte>(c)));
  return out;
}

}  // namespace kit
