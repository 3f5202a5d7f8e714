/*
 * Feeds hand-made record streams to buildTestStructure and checks both the structure it fills and
 * the exact text it logs. Each case composes a body with Bytes, build() wraps it in a TestImage
 * with a fresh WorkBuffer and returns the structure together with its RecordingConsole. Some cases
 * follow the state a build carries from record to record: answer, point and next templates, the
 * selected scale and its latest range. The TestBuilderLimits cases cover counts, numbers and
 * lengths beyond what the structure or the body holds, where parsing has to stay aligned on the
 * next record.
 */
#include "library/test_builder.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <memory>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "library/recording_console.h"

namespace library {
namespace {

using namespace kit::literals;
using testing::Bytes;
using testing::RecordingConsole;
using Nexts = std::array<std::uint16_t, MaxAnswers>;

// Fills every slot, including those past the question's answer count, so comparing with it also
// checks the slots no answer uses.
Nexts allNext(std::uint16_t n) {
  Nexts a;
  a.fill(n);
  return a;
}

// Structure and log travel together, so a case can examine both after build() returns. Question
// numbers given to q start at 1.
struct Built {
  std::unique_ptr<TestStructure> test = std::make_unique<TestStructure>();
  RecordingConsole log;
  const QuestionRecord& q(int n) const { return test->question(n); }
};

// Writes into the caller's structure and log instead of new ones. A second call on the same Built
// therefore shows what a rebuild clears, while the log keeps growing.
void buildInto(const Bytes& body, Built& b) {
  TestImage image(body.bytes());
  WorkBuffer work;
  buildTestStructure(image, work, *b.test, b.log);
}

Built build(const Bytes& body) {
  Built b;
  buildInto(body, b);
  return b;
}

// One body with a record of each basic kind, spelled out in bytes. Counts and short string lengths
// take one byte, while the question length is a word with its low byte first: 05 00 is 5. Each
// answer is a string followed by its key, and each point value is followed by its scale number.
TEST(TestBuilder, DesignExampleBody) {
  const Bytes body{0x09, 0x04, 0x92, 0xA5, 0xE1, 0xE2,                          // title
                   0x01, 0x02, 0x02, 0x84, 0xA0, 0x31, 0x03, 0x8D, 0xA5, 0xE2, 0x32,  // answers
                   0x04, 0x02, 0x01, 0x01, 0x00, 0x01,                          // points
                   0x03, 0x05, 0x00, 'H', 'e', 'l', 'l', 'o',                   // question
                   0x05};
  const Built b = build(body);
  EXPECT_TRUE(b.test->testLoaded);
  EXPECT_EQ(b.test->testTitle, "Тест"_866);
  ASSERT_EQ(b.test->questionCount, 1);
  const QuestionRecord& q = b.q(1);
  EXPECT_EQ(q.text, "Hello");
  EXPECT_EQ(q.answerCount, 2);
  EXPECT_EQ(q.answers[0], (AnswerEntry{"Да"_866, '1'}));
  EXPECT_EQ(q.answers[1], (AnswerEntry{"Нет"_866, '2'}));
  EXPECT_EQ(q.points[0], 1);
  EXPECT_EQ(q.points[1], 0);
  EXPECT_EQ(q.scaleOf[0], 1);
  EXPECT_EQ(q.scaleOf[1], 1);
  // The closing 05 turns the default next number, 2 after question 1, into EndOfTest in every
  // slot.
  EXPECT_EQ(q.next, allNext(EndOfTest));

  const auto lines = b.log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Формируется структура теста ..."_866);
  // Progress after each of the five records (6, 17, 23, 31, 32 of 32 bytes),
  // then the success line over it.
  EXPECT_EQ(lines[1], "19%\r53%\r72%\r97%\r100%\r"_866 + "Тест успешно сформирован"_866);
}

TEST(TestBuilder, NextNumbersFollowOrderTablesAndEndMark) {
  // Two questions, no end mark: 1 leads to 2, 2 to 3.
  Built b = build(Bytes{}.points({{1, 1}}).question("a").question("b"));
  EXPECT_EQ(b.q(1).next, allNext(2));
  EXPECT_EQ(b.q(2).next, allNext(3));

  // A next table of 7 and 0 before question 4.
  b = build(Bytes{}.question("1").question("2").question("3").nextTable({7, 0}).question("4"));
  // The 0 in the second slot stands for the following question, so it becomes 5 like the slots the
  // table doesn't reach; only the 7 survives as written.
  Nexts expected = allNext(5);
  expected[0] = 7;
  EXPECT_EQ(b.q(4).next, expected);
  EXPECT_EQ(b.q(4).answerCount, 2);
  EXPECT_EQ(b.q(5 - 4).next, allNext(2));  // the template is reset after a question

  // An explicit number naming the following question is ended too.
  b = build(Bytes{}.nextTable({2, 9}).question("1").endMark());
  // The end mark replaces each 2, whether written in the table or filled in by default, because 2
  // is the question after question 1. The 9 points elsewhere and stays.
  expected = allNext(EndOfTest);
  expected[1] = 9;
  EXPECT_EQ(b.q(1).next, expected);
}

// Answers, points and counts persist from one question to the next until another record replaces
// them. The answer count comes from whichever of these records was read last: three answers, then
// two point pairs, gives 2.
TEST(TestBuilder, AnswerCountAndTemplatesCarryOver) {
  const Bytes body = Bytes{}
                         .answers({{"Да"_866, 'y'}, {"Нет"_866, 'n'}, {"Может быть"_866, 'm'}})
                         .points({{3, 2}, {4, 5}})
                         .question("q1")
                         .question("q2");
  const Built b = build(body);
  EXPECT_EQ(b.q(1).answerCount, 2);  // the points record came last
  EXPECT_EQ(b.q(2).answerCount, 2);
  // The third answer lies beyond the count of 2 but still sits in its slot, since the points
  // record changes the count without clearing answers.
  EXPECT_EQ(b.q(2).answers[2], (AnswerEntry{"Может быть"_866, 'm'}));  // reused
  EXPECT_EQ(b.q(2).points[1], 4);
  EXPECT_EQ(b.q(2).scaleOf[1], 5);
}

// Every text here is longer than its field: 60 to 50 for the title, 12 to 10 for an answer, 25000
// to 20000 for a question or range text, 80 to 76 for a scale name. The cut tail must still be
// consumed, or its letters would be read as record codes.
TEST(TestBuilder, LongTextsAreCutAndTheNextRecordStillFound) {
  const kit::Text big(25000, 'x');
  const Built b = build(Bytes{}
                            .title(kit::Text(60, 't'))
                            .answers({{"abcdefghijkl", 'k'}})
                            .question(big)
                            .scale(1)
                            .scaleName(kit::Text(80, 'n'))
                            .range(0, 9)
                            .rangeText(big)
                            .question("next"));
  EXPECT_EQ(b.test->testTitle, kit::Text(50, 't'));
  EXPECT_EQ(b.q(1).answers[0], (AnswerEntry{"abcdefghij", 'k'}));
  EXPECT_EQ(b.q(1).text, kit::Text(20000, 'x'));
  EXPECT_EQ(b.test->scale(1).name, kit::Text(76, 'n'));
  EXPECT_EQ(b.test->scale(1).ranges[0].textLength(), 20000);
  ASSERT_EQ(b.test->questionCount, 2);
  EXPECT_EQ(b.q(2).text, "next");
}

// Questions 351 and 352 are read but not stored, so the count stops at 350 and the last stored
// question keeps its own text.
TEST(TestBuilder, QuestionsBeyondThreeHundredFiftyAreDropped) {
  Bytes body;
  for (int i = 1; i <= 352; ++i) body.question(std::to_string(i));
  const Built b = build(body);
  EXPECT_EQ(b.test->questionCount, 350);
  EXPECT_EQ(b.q(350).text, "350");
  EXPECT_EQ(b.q(350).next, allNext(EndOfTest));  // 350 + 1
}

// A range text belongs to the range read just before it. Selecting a scale again empties its range
// list, so the second scale(2) leaves only 3 to 4 and 5 to 6, the latter without text.
TEST(TestBuilder, ScalesRangesAndTheirTexts) {
  const Built b = build(Bytes{}
                            .scale(2)
                            .range(1, 2)
                            .rangeText("dropped")
                            .scale(2)  // drops the ranges above
                            .scaleName("Шкала"_866)
                            .range(3, 4)
                            .rangeText("kept")
                            .range(5, 6)
                            .scale(1)
                            .range(0, 0));
  const ScaleRecord& s2 = b.test->scale(2);
  EXPECT_EQ(s2.name, "Шкала"_866);
  ASSERT_EQ(s2.rangeCount, 2);
  EXPECT_EQ(s2.ranges[0].low, 3);
  EXPECT_EQ(s2.ranges[0].high, 4);
  EXPECT_EQ(s2.ranges[0].text, "kept");
  EXPECT_EQ(s2.ranges[1].text, "");
  EXPECT_EQ(b.test->scale(1).rangeCount, 1);
}

TEST(TestBuilder, UnknownCodesAreSkipped) {
  Bytes body;
  body.title("T");
  for (int code : {0, 10, 11}) body.byte(code);
  // The loop starts at 13 because 12 is the code of the next table. Each unknown code is skipped
  // as a single byte; if one swallowed more, the question behind them would be lost.
  for (int code = 13; code <= 255; ++code) body.byte(code);
  body.question("q").endMark();
  const Built b = build(body);
  EXPECT_EQ(b.test->testTitle, "T");
  ASSERT_EQ(b.test->questionCount, 1);
  EXPECT_EQ(b.q(1).text, "q");
}

// The exact halves 12.5, 37.5, 62.5 and 87.5 must show as 12, 38, 62 and 88 whatever rounding mode
// is set when the build runs.
TEST(TestBuilder, ProgressRoundsHalvesToEvenInEveryRoundingMode) {
  // Eight one-byte records (an unknown code each): 12.5 % steps.
  Bytes body;
  for (int i = 0; i < 8; ++i) body.byte(0xFF);
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const Built b = build(body);
    // The rounding mode outlives the test body, so it is put back before the expectation formats
    // anything or another case runs.
    std::fesetround(FE_TONEAREST);
    EXPECT_NE(b.log.written().find("12%\r25%\r38%\r50%\r62%\r75%\r88%\r100%\r"), kit::Text::npos)
        << "rounding mode " << mode << ": " << b.log.written();
  }
}

// Several records share each figure, yet it is written once. The first record, at 0.25 %, already
// shows 0%, so zero counts as a change too.
TEST(TestBuilder, ProgressShowsEachFigureOnceAsItChanges) {
  // 400 one-byte records: a quarter of a percent each, every figure reached.
  Bytes body;
  for (int i = 0; i < 400; ++i) body.byte(0xFF);
  kit::Text expected;
  for (int p = 0; p <= 100; ++p) expected += std::to_string(p) + "%\r";
  const Built b = build(body);
  EXPECT_NE(b.log.written().find(expected + "Тест успешно сформирован"_866), kit::Text::npos)
      << b.log.written();
}

// Values the structure cannot hold: the excess is read and dropped.
TEST(TestBuilderLimits, CountsAboveTenKeepTheFirstTen) {
  // Each of the three tables announces 12 entries. Slot 9 holds the tenth, hence "j" with 'J', 9
  // points and next number 109.
  Bytes body;
  body.byte(1).byte(12);
  for (int i = 0; i < 12; ++i) body.shortString(std::string(1, 'a' + i)).byte('A' + i);
  body.byte(4).byte(12);
  for (int i = 0; i < 12; ++i) body.byte(i).byte(1);
  body.byte(12).byte(12);
  for (int i = 0; i < 12; ++i) body.word(100 + i);
  body.question("q");
  const Built b = build(body);
  const QuestionRecord& q = b.q(1);
  EXPECT_EQ(q.answerCount, 10);
  EXPECT_EQ(q.answers[9], (AnswerEntry{"j", 'J'}));
  EXPECT_EQ(q.points[9], 9);
  EXPECT_EQ(q.next[9], 109);
  EXPECT_EQ(q.text, "q");  // the record after them is found
}

// Scale 1 is selected until a scale record says otherwise, so "one" lands there. After a bad
// number, names, ranges and texts must go nowhere instead of falling back to scale 1.
TEST(TestBuilderLimits, ScaleNumberOutsideOneToFiveSelectsNoScale) {
  for (int s : {0, 6, 255}) {
    const Built b = build(Bytes{}
                              .scaleName("one")
                              .range(1, 1)
                              .scale(s)
                              .scaleName("lost")
                              .range(9, 9)
                              .rangeText("lost")
                              .question("q"));
    const ScaleRecord& one = b.test->scale(1);
    EXPECT_EQ(one.name, "one");
    ASSERT_EQ(one.rangeCount, 1);
    EXPECT_EQ(one.ranges[0].text, "");
    EXPECT_EQ(b.q(1).text, "q");
  }
}

// The text after the dropped 101st range must not overwrite that of the hundredth, which is still
// the last one stored.
TEST(TestBuilderLimits, RangesBeyondOneHundredAndTheirTextsAreDropped) {
  Bytes body;
  for (int i = 1; i <= 100; ++i) body.range(i, i);
  body.rangeText("hundredth").range(101, 101).rangeText("lost");
  const Built b = build(body);
  const ScaleRecord& s = b.test->scale(1);
  EXPECT_EQ(s.rangeCount, 100);
  EXPECT_EQ(s.ranges[99].low, 100);
  EXPECT_EQ(s.ranges[99].text, "hundredth");
}

// Neither record is held back for later: the early end mark doesn't end question 1, and the orphan
// text isn't given to the range that follows.
TEST(TestBuilderLimits, EndMarkAndRangeTextWithNothingToApplyToAreIgnored) {
  const Built b = build(Bytes{}.endMark().rangeText("orphan").question("q").range(1, 2));
  ASSERT_EQ(b.test->questionCount, 1);
  EXPECT_EQ(b.q(1).next, allNext(2));
  EXPECT_EQ(b.test->scale(1).ranges[0].text, "");
}

// A declared length or count larger than the rest of the body yields what is there. Even a lone
// question code still counts as a question, with empty text.
TEST(TestBuilderLimits, RecordCutOffByTheEndKeepsOnlyTheBytesPresent) {
  struct Case {
    const char* what;
    Bytes body;
    kit::Text text;
  };
  const Case cases[] = {
      {"text block", Bytes{}.byte(3).word(1000).raw("abc"), "abc"},
      {"length word", Bytes{3, 2}, ""},
      {"code alone", Bytes{3}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = build(c.body);
    EXPECT_TRUE(b.test->testLoaded);
    ASSERT_EQ(b.test->questionCount, 1);
    EXPECT_EQ(b.q(1).text, c.text);
  }
  // The record promises five answers, but the body ends after the first string, before its key.
  // The build still finishes with the success line and no question.
  const Built b = build(Bytes{}.byte(1).byte(5).shortString("ab"));  // answers cut after one
  EXPECT_EQ(b.test->questionCount, 0);
  EXPECT_EQ(b.log.shownLines().back(), "Тест успешно сформирован"_866);
}

// With no record to advance the progress, 100% is still written once before the success line.
TEST(TestBuilderLimits, EmptyBodyBuildsAnEmptyTestAtOneHundredPercent) {
  const Built b = build(Bytes{});
  EXPECT_TRUE(b.test->testLoaded);
  EXPECT_EQ(b.test->questionCount, 0);
  EXPECT_EQ(b.log.lines().at(1), "100%\r"_866 + "Тест успешно сформирован"_866);
}

TEST(TestBuilder, ABuildReplacesThePreviousTest) {
  Built b;
  buildInto(Bytes{}.title("old").scaleName("s").range(1, 2).question("1").question("2"), b);
  buildInto(Bytes{}.question("only"), b);
  EXPECT_EQ(b.test->testTitle, "");
  EXPECT_EQ(b.test->questionCount, 1);
  // Index 1 is the slot of the second question, now past the count of 1. Its old text must be gone
  // as well, not merely hidden by the count.
  EXPECT_EQ(b.test->questions[1].text, "");
  EXPECT_EQ(b.test->scale(1).name, "");
  EXPECT_EQ(b.test->scale(1).rangeCount, 0);
}

}  // namespace
}  // namespace library
