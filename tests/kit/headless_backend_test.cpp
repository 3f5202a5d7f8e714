// The headless backend's typed keys are the key words the terminal delivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/headless/headless_backend.h"

namespace kit {
namespace {

using headless::keyByName;
using headless::keysForText;

// A key word joins a key's scan code with its character, so the two characters of one key differ
// only in the second part: ';' and ':' both have 0x27. A Cyrillic letter has scan code 0 and its
// code page 866 byte, as "н" gives 0xAD.
TEST(HeadlessKeys, TypedTextGivesUsLayoutKeyWords) {
  struct Case {
    const char* typed;
    KeyWord key;
  };
  const std::vector<Case> cases = {
      {"a", makeKey(0x1E, 'a')},  {"Z", makeKey(0x2C, 'Z')},  {"0", makeKey(0x0B, '0')},
      {"5", makeKey(0x06, '5')},  {"!", makeKey(0x02, '!')},  {"$", makeKey(0x05, '$')},
      {";", makeKey(0x27, ';')},  {":", makeKey(0x27, ':')},  {"[", makeKey(0x1A, '[')},
      {"}", makeKey(0x1B, '}')},  {"'", makeKey(0x28, '\'')}, {"\"", makeKey(0x28, '"')},
      {"`", makeKey(0x29, '`')},  {"~", makeKey(0x29, '~')},  {"\\", makeKey(0x2B, '\\')},
      {"|", makeKey(0x2B, '|')},  {"?", makeKey(0x35, '?')},  {"<", makeKey(0x33, '<')},
      {">", makeKey(0x34, '>')},  {"_", makeKey(0x0C, '_')},  {"+", makeKey(0x0D, '+')},
      {"*", makeKey(0x09, '*')},  {" ", makeKey(0x39, ' ')},  {"\r", key::Enter},
      {"\x1b", key::Esc},         {"\t", key::Tab},           {"\b", key::Backspace},
      {"\x7f", key::Backspace},   {"\x03", key::CtrlC},       {"н", makeKey(0, 0xAD)},
      {"Б", makeKey(0, 0x81)},
  };
  for (const auto& c : cases) {
    // Comparing with a list of one also checks the count: the two UTF-8 bytes of "Б" must give a
    // single key.
    EXPECT_EQ(keysForText(c.typed), std::vector<KeyWord>{c.key}) << '"' << c.typed << '"';
  }
  EXPECT_EQ(keysForText("x;"), (std::vector<KeyWord>{makeKey(0x2D, 'x'), makeKey(0x27, ';')}));
}

// Names are matched exactly: "Altx" is unknown though "AltX" is a key, and F0 and F13 lie just
// outside the function keys. An unknown name gives 0, which callers can test for. Alt and function
// keys carry no character, so their second part is 0.
TEST(HeadlessKeys, NamedKeys) {
  struct Case {
    const char* name;
    KeyWord key;
  };
  const std::vector<Case> cases = {
      {"AltX", key::AltX}, {"AltC", key::AltC}, {"AltS", key::AltS}, {"AltQ", makeKey(0x10, 0)},
      {"F1", key::F1},     {"F10", makeKey(0x44, 0)}, {"F12", makeKey(0x86, 0)},
      {"Space", makeKey(0x39, ' ')}, {"F0", 0}, {"F13", 0}, {"Altx", 0}, {"Nope", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keyByName(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace kit
