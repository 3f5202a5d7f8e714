// Code page 866 case conversion and the split of a colour attribute.
#include "ui/case866.h"

#include <gtest/gtest.h>

#include "kit/cp866.h"

namespace ui {
namespace {

using namespace kit::literals;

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
    const kit::Text text = kit::cp866::fromUtf8(c.text);
    EXPECT_EQ(upperCase866(text), kit::cp866::fromUtf8(c.upper));
    EXPECT_EQ(lowerCase866(text), kit::cp866::fromUtf8(c.lower));
  }
}

TEST(Case866, BytesOutsideTheLettersAreUnchanged) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<kit::Byte>(b);
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= 128 && b <= 175) ||
                        (b >= 224 && b <= 239);
    if (!letter) {
      EXPECT_EQ(upperCase866(c), c) << b;
      EXPECT_EQ(lowerCase866(c), c) << b;
    } else {
      EXPECT_EQ(lowerCase866(upperCase866(c)), lowerCase866(c)) << b;
    }
  }
}

TEST(SplitColour, TextBackgroundAndBlink) {
  struct Case {
    kit::Byte attr;
    ColourParts parts;
  };
  const Case cases[] = {{0x70, {0, 7, 0}}, {0x8F, {15, 0, 1}}, {0x07, {7, 0, 0}},
                        {0xFF, {15, 7, 1}}, {0x00, {0, 0, 0}}, {0x1E, {14, 1, 0}}};
  for (const Case& c : cases) EXPECT_EQ(splitColour(c.attr), c.parts) << int(c.attr);
}

}  // namespace
}  // namespace ui
