// The result lines: heading, title, the names of the scales that take part
// and the texts of every range the totals fall in.
#include "testing/result_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"

namespace testrun {
namespace {

using namespace kit::literals;
using Lines = std::vector<kit::Text>;

const kit::Text Blank76(76, ' ');

kit::Text centred(const kit::Text& t) { return kit::centre(t, 76); }

// The count doubles as the next free index, so ranges keep the order in which they are added;
// nothing here checks that there is room.
void addRange(library::ScaleRecord& scale, std::uint16_t low, std::uint16_t high, const kit::Text& text) {
  scale.ranges[scale.rangeCount++] = library::ScaleRange{low, high, text};
}

struct ResultLinesTest : ::testing::Test {
  library::TestStructure test;
  // The leftover entry shows that the list is replaced and not added to.
  ResultLines lines{"stale line"};
  ResultLines build() {
    BuildResultLines(test, lines);
    return lines;
  }
};

TEST_F(ResultLinesTest, EmptyTestGivesHeadingTitleAndABlankScaleLine) {
  test.testTitle = "Тест"_866;
  // The heading has 20 characters: 28 + 20 + 28 = 76. The title has 4: 36 + 4 + 36 = 76.
  const Lines expected{kit::Text(28, ' ') + "ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866 + kit::Text(28, ' '),
                       kit::Text(36, ' ') + "Тест"_866 + kit::Text(36, ' '), Blank76};
  EXPECT_EQ(build(), expected);
}

TEST_F(ResultLinesTest, TotalOnEitherBoundSelectsTheRangeAndOutsideItDoesNot) {
  struct Case {
    std::uint16_t total;
    bool selected;
  };
  for (const Case c : {Case{10, true}, Case{20, true}, Case{15, true}, Case{9, false}, Case{21, false}}) {
    library::TestStructure t;
    t.scales[0].name = "Шкала"_866;
    addRange(t.scales[0], 10, 20, "в диапазоне"_866);
    t.scaleTotals[0] = c.total;
    BuildResultLines(t, lines);
    const Lines head{lines.begin(), lines.begin() + 3};
    EXPECT_EQ(head[2], centred("Шкала"_866));
    if (c.selected) {
      EXPECT_EQ(lines, (Lines{head[0], head[1], head[2], "в диапазоне"_866, ""})) << c.total;
    } else {
      // Without a matching range not even the closing empty line is added.
      EXPECT_EQ(lines.size(), 3u) << c.total;
    }
  }
}

TEST_F(ResultLinesTest, UnsignedBoundsReachTheTopOfTheRange) {
  // 65535 is the most a 16-bit bound can hold; a comparison with high + 1 cut to 16 bits would
  // wrap to 0.
  addRange(test.scales[0], 65000, 65535, "top");
  test.scaleTotals[0] = 65535;
  EXPECT_EQ(build().at(3), "top");
}

TEST_F(ResultLinesTest, OverlappingRangesBothContributeInRangeOrder) {
  addRange(test.scales[0], 0, 50, "first");
  addRange(test.scales[0], 60, 70, "not this");
  addRange(test.scales[0], 40, 100, "second");
  // 45 lies in 0..50 and in 40..100 but not in 60..70.
  test.scaleTotals[0] = 45;
  build();
  const Lines tail(lines.begin() + 2, lines.end());
  EXPECT_EQ(tail, (Lines{Blank76, "first", "", "second", ""}));
}

TEST_F(ResultLinesTest, CarriageReturnsSplitTextIntoLines) {
  struct Case {
    const char* text;
    Lines lines;
  };
  // What follows the last carriage return is a line of its own even when empty, and the range's
  // closing empty line comes after it. So "один\r" gives three lines and an empty text gives two.
  const Case cases[] = {
      {"один\rдва", {"один"_866, "два"_866, ""}},
      {"один\r", {"один"_866, "", ""}},
      {"\r\rx", {"", "", "x", ""}},
      {"", {"", ""}},
  };
  for (const Case& c : cases) {
    library::TestStructure t;
    addRange(t.scales[0], 0, 0, kit::cp866::fromUtf8(c.text));
    BuildResultLines(t, lines);
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), c.lines) << c.text;
  }
}

TEST_F(ResultLinesTest, LongTextLineKeepsItsFirst76Characters) {
  std::string text;
  for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>('0' + i % 10));
  addRange(test.scales[0], 0, 0, text + "\rnext");
  build();
  // The other 24 characters are dropped, not wrapped onto the next line.
  EXPECT_EQ(lines.at(3), text.substr(0, 76));
  EXPECT_EQ(lines.at(4), "next");
}

TEST_F(ResultLinesTest, UnnamedScaleIsSkippedWhileALaterNamedOneIsShown) {
  // Index 2 has a matching range but no name, so neither is shown. The first scale differs: its
  // line stands even when blank.
  addRange(test.scales[2], 0, 100, "scale three");
  test.scaleTotals[2] = 5;
  test.scales[3].name = "Четвёртая"_866;
  addRange(test.scales[3], 0, 100, "scale four");
  test.scaleTotals[3] = 5;
  build();
  const Lines tail(lines.begin() + 2, lines.end());
  EXPECT_EQ(tail, (Lines{Blank76, centred("Четвёртая"_866), "scale four", ""}));
}

TEST_F(ResultLinesTest, AResultOfMoreThan255LinesKeepsTheFirst255) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "L" + std::to_string(i) + "\r";
  addRange(test.scales[0], 0, 0, text);
  build();
  ASSERT_EQ(lines.size(), MaxResultLines);
  EXPECT_EQ(lines.front(), centred("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866));
  EXPECT_EQ(lines.back(), "L251");  // lines 4..255 hold L0..L251
}

}  // namespace
}  // namespace testrun
