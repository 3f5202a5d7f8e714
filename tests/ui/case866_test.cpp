// The split of a colour attribute.
#include "ui/case866.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Checks the split by bits: the low four give the text, the next three the background, the top one
// blink, so 0x8F gives 15, 0, 1.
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
