// Code page 866 letter case: both directions, every byte, the capitals.
#include "kit/case866.h"

#include <gtest/gtest.h>

#include "kit/cp866.h"

namespace kit {
namespace {

// In code page 866 the small letters lie in two runs, so the distance to the capital differs: "п"
// goes from 175 to 143, 32 down, but "р" from 224 to 144, 80 down. The signs @ [ ` { stand next to
// A, Z, a and z and catch a range that is one too wide.
TEST(Case866, UpperAndLowerOfEachRange) {
  struct Case {
    const char* text;  // UTF-8
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"Это", "ЭТО", "это"},
      {"CONFIG.TST", "CONFIG.TST", "config.tst"},
      {"абвгдежзийклмноп", "АБВГДЕЖЗИЙКЛМНОП", "абвгдежзийклмноп"},
      {"рстуфхцчшщъыьэюя", "РСТУФХЦЧШЩЪЫЬЭЮЯ", "рстуфхцчшщъыьэюя"},
      {"ёЁ", "ёЁ", "ёЁ"},
      {"az AZ 09 @[`{", "AZ AZ 09 @[`{", "az az 09 @[`{"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Text text = cp866::fromUtf8(c.text);
    EXPECT_EQ(upperCase866(text), cp866::fromUtf8(c.upper));
    EXPECT_EQ(lowerCase866(text), cp866::fromUtf8(c.lower));
  }
}

TEST(Case866, BytesOutsideTheLettersAreUnchanged) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<Byte>(b);
    // The pair 240 and 241, "Ё" and "ё", lies outside these ranges and so must come back
    // unchanged.
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= 128 && b <= 175) ||
                        (b >= 224 && b <= 239);
    if (!letter) {
      EXPECT_EQ(upperCase866(c), c) << b;
      EXPECT_EQ(lowerCase866(c), c) << b;
    } else {
      // Holds for either case of a letter: for 'A', 65 stays 65 and then gives 97, the same as
      // lowering it directly.
      EXPECT_EQ(lowerCase866(upperCase866(c)), lowerCase866(c)) << b;
    }
  }
}

TEST(Case866, CapitalsAreLatinAndCyrillicWithoutYo) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<Byte>(b);
    const bool capital = (b >= 'A' && b <= 'Z') || (b >= 128 && b <= 159);
    EXPECT_EQ(isCapital866(c), capital) << b;
  }
}

}  // namespace
}  // namespace kit
