/*
 * Runs one table of byte strings through the UTF-8 decoder and through the conversion to code page
 * 866. For each row, decode() is checked on the first sequence only, while fromUtf8() is checked
 * on the whole string. The rows sit at the borders between valid, invalid and truncated forms, so
 * a change to a range check in the decoder should fail a row named after that border.
 */
#include "kit/utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "kit/cp866.h"

namespace {

using kit::utf8::Decoded;

struct Case {
  const char* what;
  // A std::string keeps its length, so the NUL row can hold a zero byte; a plain literal would end
  // there and give an empty string.
  std::string bytes;
  Decoded::Kind kind;
  char32_t c;            // for Char
  std::size_t length;    // bytes taken
  std::string shown;     // fromUtf8 of the bytes, as code page 866
};

const Case Cases[] = {
    {"ASCII", "/", Decoded::Char, U'/', 1, "/"},
    {"NUL", std::string(1, '\0'), Decoded::Char, 0, 1, std::string(1, '\0')},
    {"Cyrillic Ж", "\xd0\x96", Decoded::Char, U'Ж', 2, "\x86"},
    {"Cyrillic я", "\xd1\x8f", Decoded::Char, U'я', 2, "\xef"},
    {"box corner, three bytes", "\xe2\x94\x8c", Decoded::Char, U'┌', 3, "\xda"},
    {"last two-byte", "\xdf\xbf", Decoded::Char, 0x7FF, 2, "?"},
    {"first three-byte", "\xe0\xa0\x80", Decoded::Char, 0x800, 3, "?"},
    {"last before the surrogates", "\xed\x9f\xbf", Decoded::Char, 0xD7FF, 3, "?"},
    {"first four-byte", "\xf0\x90\x80\x80", Decoded::Char, 0x10000, 4, "?"},
    {"U+10FFFF", "\xf4\x8f\xbf\xbf", Decoded::Char, 0x10FFFF, 4, "?"},
    // Overlong forms: each byte a "?", never the character they spell.
    {"overlong / in two", "\xc0\xaf", Decoded::Invalid, 0, 1, "??"},
    {"overlong NUL in two", "\xc0\x80", Decoded::Invalid, 0, 1, "??"},
    {"overlong C1 lead", "\xc1\xbf", Decoded::Invalid, 0, 1, "??"},
    {"overlong / in three", "\xe0\x80\xaf", Decoded::Invalid, 0, 1, "???"},
    {"overlong U+07FF in three", "\xe0\x9f\xbf", Decoded::Invalid, 0, 1, "???"},
    {"overlong / in four", "\xf0\x80\x80\xaf", Decoded::Invalid, 0, 1, "????"},
    {"overlong U+FFFF in four", "\xf0\x8f\xbf\xbf", Decoded::Invalid, 0, 1, "????"},
    // Surrogates D800..DFFF.
    {"surrogate D800", "\xed\xa0\x80", Decoded::Invalid, 0, 1, "???"},
    {"surrogate DFFF", "\xed\xbf\xbf", Decoded::Invalid, 0, 1, "???"},
    // Above U+10FFFF.
    {"U+110000", "\xf4\x90\x80\x80", Decoded::Invalid, 0, 1, "????"},
    {"F5 lead", "\xf5\x80\x80\x80", Decoded::Invalid, 0, 1, "????"},
    {"FF", "\xff", Decoded::Invalid, 0, 1, "?"},
    // Stray continuation, a lead without its continuation.
    {"stray continuation", "\x80", Decoded::Invalid, 0, 1, "?"},
    {"lead then ASCII", "\xd0/", Decoded::Invalid, 0, 1, "?/"},
    {"three-byte lead cut by ASCII", "\xe2\x94/", Decoded::Invalid, 0, 1, "??" "/"},
    // Truncated: the string ends inside a sequence that could still be whole.
    {"truncated two-byte", "\xd0", Decoded::Truncated, 0, 1, "?"},
    {"truncated three-byte", "\xe2\x94", Decoded::Truncated, 0, 2, "??"},
    {"truncated four-byte", "\xf0\x90\x80", Decoded::Truncated, 0, 3, "???"},
    {"truncated overlong is invalid", "\xe0\x80", Decoded::Invalid, 0, 1, "??"},
};

// GoogleTest finds this function by argument lookup and prints the row's name instead of its raw
// members.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Utf8Table : public testing::TestWithParam<Case> {};

TEST_P(Utf8Table, DecodesStrictlyAndShowsEachBadByteAsAQuestionMark) {
  const Case& c = GetParam();
  const Decoded d = kit::utf8::decode(c.bytes);
  EXPECT_EQ(d.kind, c.kind);
  // The character has a meaning only for a decoded one, so the other kinds are not compared.
  if (c.kind == Decoded::Char) {
    EXPECT_EQ(d.c, c.c);
  }
  EXPECT_EQ(d.length, c.length);
  EXPECT_EQ(kit::cp866::fromUtf8(c.bytes), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Forms, Utf8Table, testing::ValuesIn(Cases), [](const testing::TestParamInfo<Case>& p) {
  std::string name;
  for (const char ch : std::string(p.param.what)) {
    // Test names may hold only letters, digits and underscores. Replacing the rest could make two
    // names equal, so the index is added at the end.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name + "_" + std::to_string(p.index);
});

}  // namespace
