// The kit's string routines, on code page 866 byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kit/types.h"

namespace kit {

constexpr std::size_t MaxStringLength = 255;

Text numberToText(std::int32_t n);
Text repeatChar(Byte ch, int count);
Text padRight(std::string_view text, int width);
Text padLeftWith(std::string_view text, Byte ch, int width);
Text centreWith(std::string_view text, Byte ch, int width);
Text centre(std::string_view text, int width);
Text trim(std::string_view text);  // leading and trailing blanks
Text trimRight(std::string_view text);  // trailing blanks only
Text singleBlanks(std::string_view text);  // trimmed, and every run of blanks made one

// A number in the form of the era: optional leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, and nothing after them.
std::optional<long> parseNumber(std::string_view text);

}  // namespace kit
