// Each warning of the checker on a small test made for it.
#include <gtest/gtest.h>

#include "answer_list.h"
#include "checker.h"
#include "compile_source.h"
#include "library/library_bytes.h"
#include "source_reader.h"

namespace tstbib {
namespace {

using library::testing::Bytes;

// Runs the checker on library bytes and flattens its report to plain strings, in report order. A
// library refused as a whole gives the single element "error: ..." in place of warnings, so a test
// compares both outcomes with one vector. The name "t.bib" is passed along for the messages and
// shows up in that refusal text, so an expectation that quotes the file name depends on it.
std::vector<std::string> warnings(const std::vector<kit::Byte>& library, CheckOptions options = {}) {
  const CheckReport report = checkLibrary(library, "t.bib", options);
  if (report.error) return {"error: " + *report.error};
  std::vector<std::string> texts;
  for (const Warning& w : report.warnings) texts.push_back(w.text);
  return texts;
}

// Ranges 0-0, 1-1, ...: no overlaps.
std::string ranges(int n) {
  // Neighbouring ranges of one total each leave no gap either: n = 101 gives 0-0 up to 100-100, so
  // that case reports just the limit of 100 ranges and the totals out of reach.
  std::string out;
  for (int i = 0; i < n; ++i) out += "range " + std::to_string(i) + " " + std::to_string(i) + "\n";
  return out;
}

// Lets a fixture go exactly one past a limit: 11 table entries where 10 are kept, or 351 questions
// where 350 are.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One fixture and the complete list of warnings expected from it. The loop at the end of the test
// adds the prefix with the test's number and title, so it is not repeated here. listedAs is the
// title as the warnings quote it; it differs from "T" where the fixture brings a title of its own,
// as with the one of 51 characters that is cut to 50.
struct Case {
  std::string name;
  std::string source;  // after the title "T"
  std::vector<std::string> expected;  // after the test's name
  std::string listedAs = "T";
  bool questionsWithoutText = false;  // the fixture's "question" lines stay as written
};

// Questions of the fixtures get a text, unless the case is about its lack.
std::string withTexts(std::string source) {
  // The line break is part of the searched text, so a statement that already carries something,
  // such as question "q" or question Q, is left as it is.
  const std::string bare = "question\n", texted = "question \"q\"\n";
  // The search resumes behind the inserted text. The new text does not contain the old one, so a
  // question changed once is not matched again and the loop ends.
  for (std::size_t at = source.find(bare); at != std::string::npos; at = source.find(bare, at + texted.size()))
    source.replace(at, bare.size(), texted);
  return source;
}

// Compares the whole warning list of each fixture, so an extra warning, a lacking one or another
// order fails the case as much as a wrong text does. A fixture must therefore avoid side effects
// or list them too, as the one with 101 ranges does with the ranges that are never shown.
TEST(Check, EveryWarningOnItsOwnFixture) {
  // One answer without points: the total of a run stays 0, which is why the case with 101 ranges
  // names 0 as the highest total.
  const std::string yesNo = "  answer \"Да\"\n";
  // Two cases worth tracing. With 11 labels that share the key "1", answers 2 to 10 are each
  // reported against answer 1; the eleventh gets no line, because 10 are kept. In the case of the
  // cut record, the title, question, answer and end mark take 18 bytes, so the two raw bytes after
  // them are numbers 19 and 20, counted from 1. Code 10 is skipped; code 2 has no scale number
  // behind it and is also reported as naming scale 0.
  const std::vector<Case> cases{
      {"clean", "question \"q\"\n" + yesNo + "end\n", {}},
      {"counts above 10",
       "labels " + repeat("\"a\" \"1\" ", 11) + "\npoints " + repeat("0 1 ", 11) + "\nquestion\nend\n",
       {"question 1: the answers record has 11 entries; the program keeps 10",
        "question 1: the points record has 11 entries; the program keeps 10",
        "question 1: the answer bar shows answers 1-10 alike, as \"a\" (it shows 9 characters of a label)",
        "question 1, answer 2 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 3 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 4 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 5 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 6 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 7 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 8 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 9 has the key of answer 1 (\"1\"); that key chooses answer 1",
        "question 1, answer 10 has the key of answer 1 (\"1\"); that key chooses answer 1"}},
      {"next table above 10", "next " + repeat("end ", 11) + "\nquestion\n" + yesNo + "end\n",
       {"question 1: the next table record has 11 entries; the program keeps 10",
        "question 1: labels for 1, points for 1, next numbers for 11; the program takes 1, the count of the last record"}},
      {"answer and points counts differ",
       "labels \"a\" \"1\" \"b\" \"2\" \"c\" \"3\"\npoints 1 1 0 1\nquestion \"q\"\nend\n",
       {"question 1: labels for 3, points for 2; the program takes 2, the count of the last record"}},
      {"long label", "question\n  answer \"Очень длинный\"\n  answer \"Ровно10сим\"\nend\n",
       {"question 1, answer 1: the label \"Очень длинный\" has 13 characters; the program keeps 10",
        "question 1, answer 2: the label \"Ровно10сим\" has 10 characters; the answer bar shows 9"}},
      {"long title and scale name",
       "title \"" + std::string(51, 't') + "\"\nscale 1 \"" + std::string(77, 's') + "\"\nquestion\n" + yesNo + "end\n",
       {"the title \"" + std::string(51, 't') + "\" has 51 characters; the program keeps 50",
        "scale 1: the name \"" + std::string(77, 's') + "\" has 77 characters; the program keeps 76"},
       std::string(50, 't')},
      {"long texts",
       "question \"" + std::string(20001, 'q') + "\"\n" + yesNo + "end\nrange 0 9 \"" + std::string(77, 'r') + "\"\n",
       {"question 1: the text has 20001 bytes; the program keeps 20000",
        "scale 1, range 1: a line of the text has 77 characters; the result shows 76"}},
      {"more than 350 questions", repeat("question\n" + yesNo, 351) + "end\n",
       {"the test has 351 questions; the program keeps the first 350"}},
      {"more than 100 ranges", "scale 2 \"s\"\n" + ranges(101) + "question\n" + yesNo + "end\n",
       {"scale 2 has more than 100 ranges; the program drops the rest",
        "scale 2 \"s\": ranges 2-100 are never shown: no run ends with a total in them (the highest total a run ends with is 0)"}},
      {"scale numbers outside 1..5", "bytes 02 06\nscalename \"x\"\nlabels \"a\" \"1\"\npoints 1 7\nquestion\nend\n",
       {"a scale record names scale 6; there are scales 1..5, and what follows it up to the next scale record is dropped",
        "question 1, answer 1 scores on scale 7; there are scales 1..5"}},
      {"range text before any range", "scale 2 \"s\"\nrangetext \"x\"\nquestion\n" + yesNo + "end\n",
       {"scale 2: a range text before any range; the program drops it"}},
      {"missing end mark", "question\n" + yesNo, {"no end mark after the last question"}},
      {"end mark before any question", "end\nquestion\n" + yesNo + "end\n",
       {"an end mark before any question; the program ignores it"}},
      {"next naming no question", "question\n  answer \"a\" next 9\n  answer \"b\" next end\nend\n",
       {"question 1, answer 1 leads to question 9, which does not exist; the run ends there"}},
      {"unknown code and a cut record", "question\n" + yesNo + "end\nbytes 0A 02\n",
       {"byte 19: record code 10 is not known; the program skips it",
        "the last record (code 2, byte 20) is cut off by the end of the test",
        "a scale record names scale 0; there are scales 1..5, and what follows it up to the next scale record is dropped"}},
      {"unreachable and stuck questions",
       "question\n  answer \"a\" next 3\nquestion\n" + yesNo + "question\n  answer \"a\" next 3\nend\n",
       {"no path reaches question 2", "from questions 1 and 3 no path reaches the end"}},
      {"scales that do not take part", "scale 3\nrange 0 1\nquestion\n  answer \"a\" points 1 scale 4\nend\n",
       {"question 1, answer 1 scores on scale 4, which has no name; the result leaves it out",
        "scale 3 has ranges but no name; the result leaves it out"}},
      {"no answers", "question\nend\n",
       {"question 1 has no answers; Enter there ends the run (answer 0 in --answers)"}},
      {"no questions", "", {"the test has no questions"}},
      {"a question without text", "question Q\n" + yesNo + "question\n" + yesNo + "end\n",
       {"question 1 has no text; the respondent sees only its answers",
        "question 2 has no text; the respondent sees only its answers"},
       "T", true},
      {"labels alike on the answer bar",
       "question\n  answer \"Ответ00001\"\n  answer \"Ответ00002\"\n  answer \"Да\" key \"3\"\n  answer \"Да\"\nend\n",
       {"question 1, answer 1: the label \"Ответ00001\" has 10 characters; the answer bar shows 9",
        "question 1, answer 2: the label \"Ответ00002\" has 10 characters; the answer bar shows 9",
        "question 1: the answer bar shows answers 3-4 alike, as \"Да\" (it shows 9 characters of a label)",
        "question 1: the answer bar shows answers 1-2 alike, as \"Ответ0000\" (it shows 9 characters of a label)"}},
      // The highest total is 18: a range 14-20 is shown, one of 30-40 never.
      {"ranges no run ends in",
       "scale 1 \"S\"\nrange 0 13 \"a\"\nrange 14 20 \"b\"\nrange 30 40 \"c\"\n"
       "scale 2 \"R\"\nrange 0 0 \"a\"\nrange 5 6 \"b\"\nrange 7 9 \"c\"\n"
       "question\n  answer \"a\" points 18\n  answer \"b\"\nend\n",
       {"scale 1 \"S\": range 3 (30-40) is never shown: no run ends with a total in it (the highest total a run ends with is 18)",
        "scale 2 \"R\": ranges 2-3 are never shown: no run ends with a total in them (the highest total a run ends with is 0)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    // Each fixture compiles to a library with a single test, hence the constant number 1.
    for (const std::string& e : c.expected) expected.push_back("test 1 \"" + c.listedAs + "\": " + e);
    // A fixture that starts with its own title must not get a second one in front, or its long
    // title would no longer be the first statement of the test.
    const std::string title = c.source.starts_with("title") ? "" : "title \"T\"\n";
    const std::string source = c.questionsWithoutText ? c.source : withTexts(c.source);
    EXPECT_EQ(warnings(compileSource(title + source)), expected) << c.name;
  }
}

// These faults lie in how entries are framed in the library, so the bytes are put together with
// Bytes instead of being compiled from a source.
TEST(Check, LibraryWarningsAndRefusals) {
  // The first entry starts with its question, so it is listed under the program's wording for a
  // lacking title. The second begins with byte 200 and is not listed at all.
  Bytes lib;
  lib.entry(Bytes{}.question("q")).entry(Bytes{200, 1});
  const std::vector<std::string> found = warnings(lib.bytes());
  // The first entry also lacks answers and an end mark, so other warnings may stand between the
  // two that are compared. The assertion keeps found[0] and back() from reading an empty vector.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], "test 1 \"название отсутствует\": it does not begin with its title; the program lists it under that name");
  EXPECT_EQ(found.back(), "entry 2 is not listed: its first byte is 200");

  // word(500) writes a length in front of the few bytes of title "B", so the second entry claims
  // far more than the file still holds.
  Bytes cut;
  cut.entry(Bytes{}.title("A").question("q").endMark()).word(500).title("B");
  EXPECT_EQ(warnings(cut.bytes()).back(),
            "test 2 \"B\": its stored length 500 reaches past the end of the file; the program cannot load it");

  // 101 complete tests, one more than the program lists. The exact result of one element also
  // shows that the first hundred raise no warning of their own.
  Bytes many;
  for (int i = 0; i < 101; ++i) many.entry(Bytes{}.title("t").answers({{"a", '1'}}).points({{0, 1}}).question("q").endMark());
  EXPECT_EQ(warnings(many.bytes()), std::vector<std::string>{"entry 101 is not listed: the program lists 100 tests at most"});

  // The 65010 characters of text, 3 of the title and 5 bytes around them make 65018, past the
  // limit of 65000. This message stands alone: the lack of answers and of an end mark is not
  // reported for a test that cannot be loaded.
  Bytes big;
  big.entry(Bytes{}.title("Big").question(std::string(65010, 'x')));
  EXPECT_EQ(warnings(big.bytes()),
            std::vector<std::string>{"test 1 \"Big\": the test has 65018 bytes; the program refuses to load more than 65000"});

  // Two bytes are refused as a whole library, so the result is the error element that warnings()
  // builds.
  EXPECT_EQ(warnings(Bytes{1, 0}.bytes()),
            std::vector<std::string>{"error: Неверный размер файла t.bib"});
}

// In the fixed order question a gives 1 or 2 and question b gives 2 or 4, so the totals are 3, 4,
// 5 and 6. Range 0-1 is never met, 3 falls in no range, 4 and 5 fall in one, and 6 falls in both
// 4-6 and 6-9, because bounds are inclusive.
const std::string GapsAndOverlaps =
    "title \"T\"\n"
    "scale 1 \"S\"\n"
    "range 0 1 \"low\"\nrange 4 6 \"high\"\nrange 6 9 \"over\"\n"
    "question \"a\"\n  answer \"x\" points 1\n  answer \"y\" points 2\n"
    "question \"b\"\n  answer \"x\" points 2\n  answer \"y\" points 4\n"
    "end\n";

// The example in a line has to end with the total that the line names: answers 1,1 give 1 + 2 = 3,
// and answers 2,2 give 2 + 4 = 6.
TEST(Check, GapsAndOverlapsWithAPathThatReachesThem) {
  EXPECT_EQ(warnings(compileSource(GapsAndOverlaps)),
            (std::vector<std::string>{
                "test 1 \"T\": scale 1 \"S\": range 1 (0-1) is never shown: no run ends with a total in it (the highest total a run ends with is 6)",
                "test 1 \"T\": scale 1 \"S\": total 3 matches no range; e.g. --answers 1,1 ends with 3",
                "test 1 \"T\": scale 1 \"S\": total 6 falls in several ranges (6 in ranges 2, 3); e.g. --answers 2,2 ends with 6"}));
  // A random run of three is a, b, a or b, a, b: totals 4..10, not the 3
  // of a, a, a that a draw allowing repeats would give.
  CheckOptions random;
  random.randomRun = 3;
  const auto found = warnings(compileSource(GapsAndOverlaps), random);
  // The lines about the random run come after those about the fixed order, hence the indices 3 and
  // 4.
  ASSERT_EQ(found.size(), 5u);
  // Questions b, a, b, each with its second answer: 4 + 2 + 4 = 10, one past the last range.
  EXPECT_EQ(found[3],
            "test 1 \"T\": scale 1 \"S\": total 10 of a random run of 3 matches no range; "
            "e.g. --questions 2,1,2 --answers 2*3 ends with 10");
  // Questions a, b, a with answers 1, 2, 1: 1 + 4 + 1 = 6, the bound that ranges 2 and 3 share.
  EXPECT_EQ(found[4],
            "test 1 \"T\": scale 1 \"S\": total 6 of a random run of 3 falls in several ranges "
            "(6 in ranges 2, 3); e.g. --questions 1,2,1 --answers 1,2,1 ends with 6");
}

// A random run of a one-question test asks it again and again: N answers summed.
TEST(Check, ARandomRunOfAOneQuestionTestSumsItsAnswers) {
  // Three answers of 1 or 2 points give totals 3 to 6. The range 0-4 takes 3 and 4 and leaves 5-6,
  // and the smallest of these is 2 + 2 + 1. In the fixed order the total is 1 or 2, inside the
  // range, so no second line appears.
  CheckOptions random;
  random.randomRun = 3;
  EXPECT_EQ(warnings(compileSource("title \"T\"\nscale 1 \"S\"\nrange 0 4 \"x\"\n"
                                   "question \"q\"\n  answer \"a\" points 1\n  answer \"b\" points 2\nend\n"),
                     random),
            std::vector<std::string>{"test 1 \"T\": scale 1 \"S\": totals 5-6 of a random run of 3 match no range; "
                                     "e.g. --questions 1*3 --answers 2,2,1 ends with 5"});
}

// The first answer leads back to its own question, so a run can collect any multiple of 3. Totals
// are kept modulo 65536, and as 3 and 65536 share no factor, the multiples wrap onto every value
// from 0 to 65535. The range 0-100 therefore leaves all of 101-65535 unmatched. For 101 the sum is
// 21879 * 3 = 65637, less 65536.
TEST(Check, AGrowingLoopIsReportedAsSuch) {
  const auto found = warnings(compileSource("title \"T\"\nscale 1 \"S\"\nrange 0 100 \"x\"\n"
                                       "question \"q\"\n  answer \"again\" points 3 next 1\n  answer \"stop\" next end\nend\n"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "test 1 \"T\": scale 1 \"S\": the loop through question 1 can add points without bound; totals wrap at 65536");
  // 101, the smallest of the line, takes 21879 rounds of 3 points, wrapped.
  EXPECT_EQ(found[1], "test 1 \"T\": scale 1 \"S\": totals 101-65535 match no range; "
                      "e.g. --answers 1*21879,2 ends with 101 (its sum passes 65535 and wraps)");
}

// A lap of ten questions that adds one point: the smallest totals of the
// lines need hundreds of laps, more than the search may spend on a test of
// this size. The lines keep their exact totals and say so instead of waiting.
TEST(Check, AnExampleBeyondTheSearchBoundIsSaidToBe) {
  // The first question alone adds the point, so total 500 takes 500 laps and total 1000 takes
  // 1000. The two ranges overlap in 500-999 and both stop at 999, which gives one overlap and one
  // gap that need an example.
  std::string source = "title \"T\"\nscale 1 \"S\"\nrange 0 999 \"x\"\nrange 500 999 \"y\"\n"
                       "question\n  answer \"lap\" points 1\n  answer \"stop\" next end\n";
  // Eight questions that go on to the next one and a last one that leads back to question 1 make
  // the lap ten questions long.
  source += repeat("question\n  answer \"on\"\n", 8) + "question\n  answer \"back\" next 1\nend\n";
  // withTexts keeps warnings about questions without text out of the result; the count of three
  // below relies on that.
  const auto found = warnings(compileSource(withTexts(source)));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1], "test 1 \"T\": scale 1 \"S\": totals 1000-65535 match no range; no example within the bound");
  EXPECT_EQ(found[2], "test 1 \"T\": scale 1 \"S\": totals 500-999 fall in several ranges "
                      "(500 in ranges 1, 2); no example within the bound");
}

// In the second list the four 1s become 1*4, and the three pairs after them become (3,1)*3. In
// 1,2,1 nothing repeats side by side, so it stays as it is.
TEST(Check, AnswerListsFoldRepeats) {
  EXPECT_EQ(formatAnswers({1, 2, 1}), "1,2,1");
  EXPECT_EQ(formatAnswers({2, 1, 1, 1, 1, 3, 1, 3, 1, 3, 1, 2}), "2,1*4,(3,1)*3,2");
  // Parsing what was formatted must give the same list back, for a plain list, a folded one and
  // one with a single answer.
  for (const std::vector<int>& v : {std::vector<int>{1, 2, 1}, {2, 1, 1, 1, 1, 3, 1, 3, 1, 3, 1, 2}, {4}})
    EXPECT_EQ(parseAnswers(formatAnswers(v)), v);
  // Empty items, an unclosed group, a repeat count of 0 and foreign characters are refused. The
  // last one has the right form, but would unfold to 99999999 answers.
  for (const char* bad : {"", "1,", ",1", "1**2", "(1,2", "1*0", "a", "1;2", "1*99999999"})
    EXPECT_FALSE(parseAnswers(bad)) << bad;
}

// Numbers that follow one another are joined, so 3, 4, 5 become 3-5, and the others stay apart. An
// empty list gives an empty string.
TEST(Check, NumberListsJoinRuns) {
  EXPECT_EQ(numberList({1, 3, 4, 5, 9}), "1, 3-5, 9");
  EXPECT_EQ(numberList({}), "");
}

}  // namespace
}  // namespace tstbib
