// The answer bar: the answers' display texts side by side on row 23,
// columns 3..69 of the answer window. When they are wider than the bar
// together, it scrolls so that the highlighted item is wholly visible.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/screen.h"
#include "library/test_structure.h"

namespace testrun {

constexpr int BarRow = 23;
constexpr int BarColumn = 3;
constexpr int BarWidth = 67;
constexpr std::size_t MaxDisplayLength = 10;

struct BarItem {
  kit::Text text;     // blank, label, blank; cut to 10 characters
  kit::Byte key = 0;
  int start = 1;      // offset in the bar, 1 for the first item
  int width() const { return static_cast<int>(text.size()); }
};

struct BarColours {
  kit::Byte body = 7;    // textbodycolor
  kit::Byte select = 7;  // textselectcolor
};

using Answers = std::array<library::AnswerEntry, library::MaxAnswers>;

// Items 1..count (at most 10) of the answers.
std::vector<BarItem> barItems(std::uint8_t count, const Answers& answers);

class AnswerBar {
 public:
  AnswerBar(kit::Screen& screen, std::vector<BarItem> items, BarColours colours);

  const std::vector<BarItem>& items() const { return items_; }
  // Columns of the bar scrolled off to the left (0 while the items fit).
  int offset() const { return offset_; }
  // Draws every item, the highlighted one (0-based) in the select colour,
  // scrolling first when it would not be wholly visible.
  void draw(std::size_t highlighted);

 private:
  bool fits() const;
  void drawItem(const BarItem& item, kit::Byte attr);

  kit::Screen& screen_;
  std::vector<BarItem> items_;
  BarColours colours_;
  int offset_ = 0;
};

}  // namespace testrun
