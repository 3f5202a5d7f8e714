// ChooseAnswer: the answer bar on row 23 of the answer window, moved over
// with the cursor keys or left by an answer's key, Enter or Esc.
#include "testing/choose_answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace testrun {
namespace {

using namespace kit::literals;
using kit::headless::ScriptExhausted;

// Runs ChooseAnswer on a headless kit fed with scripted keys and reads back the text and colours
// of row 23. The fixture shows a framed window, and choose() queues keys, runs one choice and
// flushes the screen. When the script runs out, the choice is still waiting and choose() returns
// nothing, so a test can look at the bar in the middle of a choice. Each call begins anew with the
// highlight on item 1, while the window and the key queue live as long as the fixture.
constexpr kit::Byte Body = 0x1E, Select = 0x4F, Frame = 0x13;

Answers answersOf(const std::vector<std::pair<std::string, char>>& list) {
  // Entries past the list stay value-initialised. The index is not checked, so the list must fit
  // into Answers.
  Answers a{};
  for (std::size_t i = 0; i < list.size(); ++i) {
    // CP866 has one byte for a character, so a label's length is also its width in columns.
    a[i].label = kit::cp866::fromUtf8(list[i].first);
    a[i].key = static_cast<kit::Byte>(list[i].second);
  }
  return a;
}

class ChooseAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::WindowLayout layout;
    // Inside the frame columns 3..69 of row 23 remain: 67 columns, the width that bar() reads.
    layout.frame = {2, 22, 70, 24};
    layout.keepContents = true;
    layout.bodyAttr = Body;
    layout.frameAttr = Frame;
    ASSERT_TRUE(hk.kit.windows.create(answerWindow, layout));
    ASSERT_TRUE(hk.kit.windows.show(answerWindow));
    hk.screen().clearWindow();
  }

  // The answer, or nothing while ChooseAnswer still waits for a key.
  std::optional<int> choose(const std::string& keys, std::uint8_t count, const Answers& answers) {
    // An empty string leaves the queue alone; keys put there earlier with type() are read before
    // these.
    if (!keys.empty()) hk.backend.keys(keys);
    try {
      const int chosen = ChooseAnswer(hk.kit, count, answers, {Body, Select});
      hk.screen().flush();
      return chosen;
    } catch (const ScriptExhausted&) {
      hk.screen().flush();
      return std::nullopt;
    }
  }
  // What the user sees of the bar's 67 columns.
  std::string bar() const { return hk.backend.text(3, 23, 67); }
  // The columns of the bar shown in the select colour.
  std::vector<int> selected() const {
    // The whole row is searched, not just the bar, so a highlight that spills over the frame shows
    // up too.
    std::vector<int> cols;
    for (int x = 1; x <= 80; ++x) {
      if (hk.backend.attr(x, 23) == Select) cols.push_back(x);
    }
    return cols;
  }
  static std::vector<int> span(int from, int to) {
    std::vector<int> v;
    for (int x = from; x <= to; ++x) v.push_back(x);
    return v;
  }

  kit::headless::HeadlessKit hk;
  kit::WindowHandle answerWindow = kit::NoWindow;
  const Answers yesNoMaybe = answersOf({{"Да", 'A'}, {"Нет", 'B'}, {"Иногда", 'C'}});
};

TEST_F(ChooseAnswerTest, ItemsStandSideBySideFromColumnThreeWithTheFirstHighlighted) {
  EXPECT_FALSE(choose("", 3, yesNoMaybe));
  EXPECT_EQ(hk.backend.text(3, 23, 17), " Да  Нет  Иногда ");
  // " Да " is 4 columns wide and covers 3..6; item 2 then covers 7..11 and item 3 covers 12..19.
  EXPECT_EQ(selected(), span(3, 6));
  EXPECT_EQ(hk.backend.attr(7, 23), Body);
  EXPECT_EQ(hk.backend.attr(20, 23), Body) << "the rest of the bar keeps the window's colour";
}

TEST_F(ChooseAnswerTest, MovementKeysAndTheirWrapping) {
  struct Case {
    const char* keys;
    std::vector<int> highlighted;  // columns in the select colour
  };
  const std::vector<Case> cases{
      {"Right", span(7, 11)},         {"Left", span(12, 19)},  // from item 1 to the last
      {"End", span(12, 19)},          {"End Right", span(3, 6)},  // from the last to item 1
      {"End Home", span(3, 6)},       {"Right Right Left", span(7, 11)},
      {"Up Down PgDn F1", span(3, 6)},  // other extended keys do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The highlight starts at item 1 in each round, so Left alone wraps to item 3 whatever the
    // round before did.
    EXPECT_FALSE(choose(c.keys, 3, yesNoMaybe));
    EXPECT_EQ(selected(), c.highlighted);
  }
}

TEST_F(ChooseAnswerTest, OneAnswerKeepsTheHighlightWhateverTheMovementKey) {
  const Answers one = answersOf({{"Понятно", 'Y'}});
  EXPECT_EQ(choose("Left Right Home End Enter", 1, one), 1);
  EXPECT_EQ(hk.backend.text(3, 23, 9), " Понятно ");
}

TEST_F(ChooseAnswerTest, EnterTakesTheHighlightedItemAndLeavesItsTextAlone) {
  EXPECT_EQ(choose("Right Right Enter", 3, yesNoMaybe), 3);
  // The chosen item moves to column 3 and the rest is blanked: 8 columns of text and 59 blanks
  // make 67.
  EXPECT_EQ(bar(), " Иногда " + std::string(59, ' '));
  EXPECT_TRUE(selected().empty()) << "the chosen text stands in the window's colour";
  EXPECT_EQ(hk.backend.attr(3, 23), Body);
}

TEST_F(ChooseAnswerTest, AnAnswersKeyChoosesItAtOnceWhereverTheHighlightStands) {
  hk.backend.type("C");
  EXPECT_EQ(choose("", 3, yesNoMaybe), 3);
  // End puts the highlight on item 3, yet the key 'B' returns 2 without Enter.
  hk.backend.keys("End").type("B");
  EXPECT_EQ(choose("", 3, yesNoMaybe), 2);
  EXPECT_EQ(hk.backend.text(3, 23, 6), " Нет  ");
}

TEST_F(ChooseAnswerTest, KeysAreComparedExactlyAndTheFirstOfSharedKeysWins) {
  const Answers shared = answersOf({{"Один", '1'}, {"Два", 'x'}, {"Три", 'x'}});
  hk.backend.type("X1");  // 'X' belongs to no answer (no folding of case)
  EXPECT_EQ(choose("", 3, shared), 1);
  hk.backend.type("x");
  EXPECT_EQ(choose("", 3, shared), 2);
}

TEST_F(ChooseAnswerTest, AKeyOfNoAnswerIsIgnored) {
  // These keys are queued ahead of Right. 'a' and 'b' differ in case from the keys 'A' and 'B',
  // and '9' is nobody's, so the highlight moves only once, to item 2.
  hk.backend.type("ab9");
  EXPECT_FALSE(choose("Right", 3, yesNoMaybe));
  EXPECT_EQ(selected(), span(7, 11));
}

TEST_F(ChooseAnswerTest, EscReturnsZeroAndLeavesTheBarAsItWas) {
  EXPECT_EQ(choose("Right Esc", 3, yesNoMaybe), Interrupted);
  // Unlike Enter, Esc redraws nothing: all three items stay, with the highlight on item 2.
  EXPECT_EQ(hk.backend.text(3, 23, 17), " Да  Нет  Иногда ");
  EXPECT_EQ(selected(), span(7, 11));
}

TEST_F(ChooseAnswerTest, DisplayTextsOfLongLabels) {
  struct Case {
    const char* label;
    const char* shown;
  };
  // An item is a blank, the label and a blank, cut at 10 columns. 8 letters just fit, 9 lose the
  // closing blank, and of 10 letters the last is lost as well. Item 2 therefore starts at column
  // 13 in each case.
  for (const Case& c : {Case{"Восемьбб", " Восемьбб "}, Case{"Девятьбук", " Девятьбук"},
                        Case{"Десятьбукв", " Десятьбук"}}) {
    SCOPED_TRACE(c.label);
    const Answers a = answersOf({{c.label, '1'}, {"Б", '2'}});
    EXPECT_FALSE(choose("", 2, a));
    EXPECT_EQ(hk.backend.text(3, 23, 13), std::string(c.shown) + " Б ");
    EXPECT_EQ(selected(), span(3, 12));
    choose("Esc", 2, a);
  }
}

TEST_F(ChooseAnswerTest, TenWideItemsScrollSoTheHighlightIsWhollyVisible) {
  std::vector<std::pair<std::string, char>> list;
  for (int k = 0; k < 10; ++k) list.push_back({std::string(9, static_cast<char>('a' + k)), static_cast<char>('0' + k)});
  const Answers ten = answersOf(list);
  const auto item = [](int k) { return " " + std::string(9, static_cast<char>('a' + k - 1)); };

  // Items 1..6 and the first 7 columns of item 7 fill the bar at first.
  EXPECT_FALSE(choose("", 10, ten));
  EXPECT_EQ(bar(), item(1) + item(2) + item(3) + item(4) + item(5) + item(6) + item(7).substr(0, 7));
  EXPECT_EQ(selected(), span(3, 12));

  // Moving right past the edge brings the highlighted item wholly in at the right.
  EXPECT_FALSE(choose("Right Right Right Right Right Right", 10, ten));
  // Item 7 ends 70 columns into the row of items, so the bar starts 70 - 67 = 3 columns further
  // on.
  EXPECT_EQ(selected(), span(60, 69));
  EXPECT_EQ(hk.backend.text(60, 23, 10), item(7));

  EXPECT_FALSE(choose("End", 10, ten));
  EXPECT_EQ(selected(), span(60, 69));
  EXPECT_EQ(hk.backend.text(60, 23, 10), item(10));

  // Back at item 1 the bar shows its beginning again.
  EXPECT_FALSE(choose("End Right", 10, ten));
  EXPECT_EQ(selected(), span(3, 12));
  EXPECT_EQ(hk.backend.text(3, 23, 10), item(1));

  // Nothing outside columns 3..69: the frame keeps its characters and colour.
  for (int y : {22, 23, 24}) {
    EXPECT_EQ(hk.backend.attr(2, y), Frame);
    EXPECT_EQ(hk.backend.attr(70, y), Frame);
  }
  EXPECT_EQ(hk.backend.text(70, 23, 1), "│");

  // The highlight stands on item 8 when '9', the key of item 10, arrives; the chosen item is then
  // shown from column 3.
  hk.backend.keys("End Left Left").type("9");
  EXPECT_EQ(choose("", 10, ten), 10);
  EXPECT_EQ(hk.backend.text(3, 23, 10), item(10));
}

TEST_F(ChooseAnswerTest, NoAnswersGiveAnEmptyBarThatOnlyEnterAndEscLeave) {
  const Answers none{};
  hk.backend.type("a1");
  EXPECT_FALSE(choose("Left Right Home End", 0, none));
  EXPECT_EQ(bar(), std::string(67, ' '));
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(choose("Enter", 0, none), EndWithoutAnswer);
  EXPECT_EQ(choose("Esc", 0, none), Interrupted);
}

}  // namespace
}  // namespace testrun
