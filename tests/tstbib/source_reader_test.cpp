// The source format: what a good source builds to, and where a bad one fails.
#include <gtest/gtest.h>

#include "compile_source.h"
#include "kit/cp866.h"
#include "source_reader.h"

namespace tstbib {
namespace {

using namespace kit::literals;

// Passes to the shared helper in compile_source.h, so the tests below can compare a source's built
// bytes directly with a hand-written list.
Bytes build(const std::string& source) { return compileSource(source); }

// Takes int so that numbers and character literals mix in one list. Each value narrows to a byte,
// so keep them within 0..255: a 16-bit number has to be written as two bytes, low one first.
Bytes bytesOf(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }
// For text already in code page 866, where a Cyrillic letter is one byte: "Тест"_866 adds 4 bytes,
// which is why the length byte before it is 4.
Bytes bytesOf(const kit::Text& s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Frames a body as one library entry: its size in two bytes, low byte first, then the body. A
// 300-byte body gets 0x2C, 0x01. The size must stay within 65535, since the high byte has no room
// for more.
Bytes entry(const Bytes& body) {
  return cat({bytesOf({static_cast<int>(body.size() & 0xFF), static_cast<int>(body.size() >> 8)}), body});
}

TEST(SourceFormat, QuestionWithAnswersBuildsItsRecords) {
  // The design's example body, written as a source.
  const Bytes built = build(
      "title \"Тест\"\n"
      "question\n"
      "  \"Hello\"\n"
      "  answer \"Да\" points 1\n"
      "  answer \"Нет\"\n"
      "end\n");
  // Read it record by record. 9 is the title with its length. 1 holds two answers, each a length,
  // a label and a key; with no key given, the key is the answer's number as a digit. 4 holds two
  // pairs of points and scale, (1,1) and (0,1), so missing points become 0 and a missing scale 1.
  // 3 is the question text after a two-byte length, and 5 comes from the end statement. The text
  // stands first in the source but is written after its answers.
  const Bytes body = cat({bytesOf({9, 4}), bytesOf("Тест"_866), bytesOf({1, 2, 2}), bytesOf("Да"_866),
                          bytesOf({'1', 3}), bytesOf("Нет"_866), bytesOf({'2', 4, 2, 1, 1, 0, 1, 3, 5, 0}),
                          bytesOf("Hello"_866), bytesOf({5})});
  EXPECT_EQ(built, entry(body));
}

TEST(SourceFormat, NamesNumbersAndEndInNext) {
  // The first question points to "last" before that name is declared, so names must resolve only
  // once the whole test is known. The 7 names no question here, which has just two, and still
  // compiles.
  const Bytes built = build(
      "question first \"A\"\n"
      "  answer \"x\" next last\n"
      "  answer \"y\" next 7 key \"q\" scale 2 points 3\n"
      "  answer \"z\" next end\n"
      "  answer \"w\"\n"
      "question last\n"
      "  \"B\"\n"
      "  \"\"\n"
      "  \"C\"\n");
  // The third answer's default key is '3' even though the second has its own key 'q': defaults
  // count positions, not unkeyed answers. Record 12 has one two-byte number per answer: "last"
  // gives 2, the plain 7 stays 7, end gives 0x015F and no next gives 0. The empty middle text line
  // still counts, so "B", "", "C" join as B, 13, 13, C, 4 bytes long.
  const Bytes body = cat({bytesOf({1, 4, 1, 'x', '1', 1, 'y', 'q', 1, 'z', '3', 1, 'w', '4'}),
                          bytesOf({4, 4, 0, 1, 3, 2, 0, 1, 0, 1}),
                          bytesOf({12, 4, 2, 0, 7, 0, 0x5F, 1, 0, 0}),
                          bytesOf({3, 1, 0, 'A'}),
                          bytesOf({3, 4, 0, 'B', 13, 13, 'C'})});
  EXPECT_EQ(built, entry(body));
}

TEST(SourceFormat, ScalesRangesAndSeparateRecords) {
  // Mixes the readable statements with those that write one record or raw bytes. The line "bytes
  // 02 07" and the scalename after it together make one scale record, 2, 7, 6, 1, 'n', so adjacent
  // output must run on with nothing put between.
  const Bytes built = build(
      "# a comment\n"
      "scale 2 \"Имя\"   # after a statement\n"
      "range 0 5 \"low\"\n"
      "  \"second\"\n"
      "range 6 65535\n"
      "rangetext \"\\\"q\\\\\\x01\"\n"
      "bytes 02 07   # a scale the readable statement refuses\n"
      "scalename \"n\"\n"
      "labels \"a\" \"1\" \"b\" \"2\"\n"
      "points 1 1 0 0 4 5\n"
      "next 3 end 0\n"
      "question\n"
      "bytes 0a FF\n");
  // The text under a range becomes a record of its own, 8, with its lines joined by a carriage
  // return: "low" and "second" make 3 + 1 + 6 = 10 bytes. The second range has no text and so no
  // record 8 of its own; the one after it comes from rangetext. The count in record 4 is of pairs,
  // 3 for six numbers. Hex digits are read in either case.
  const Bytes body =
      cat({bytesOf({2, 2, 6, 3}), bytesOf("Имя"_866), bytesOf({7, 0, 0, 5, 0, 8, 10, 0}),
           bytesOf("low\rsecond"_866), bytesOf({7, 6, 0, 0xFF, 0xFF}),
           bytesOf({8, 4, 0, '"', 'q', '\\', 1}), bytesOf({2, 7, 6, 1, 'n'}),
           bytesOf({1, 2, 1, 'a', '1', 1, 'b', '2'}), bytesOf({4, 3, 1, 1, 0, 0, 4, 5}),
           bytesOf({12, 3, 3, 0, 0x5F, 1, 0, 0}), bytesOf({3, 0, 0}), bytesOf({0x0A, 0xFF})});
  EXPECT_EQ(built, entry(body));
}

TEST(SourceFormat, SeveralTestsLengthAndTail) {
  // Two test statements in a row leave an empty test between them, written as the bare length 0,
  // 0. The length statement replaces the computed size without padding the body: 9, 0 stands
  // before the single byte 5. The tail byte follows the last entry outside any length.
  EXPECT_EQ(build("test\ntitle \"a\"\ntest\ntest\nlength 9\nend\ntail 7F\n"),
            cat({entry(bytesOf({9, 1, 'a'})), bytesOf({0, 0}), bytesOf({9, 0, 5}), bytesOf({0x7F})}));
  // With no statement there is no test at all, not an empty one as above.
  EXPECT_EQ(build(""), Bytes{});
  // A leading byte order mark is skipped, CR LF ends a line like LF, and a statement before any
  // test statement opens a test by itself.
  EXPECT_EQ(build("\xEF\xBB\xBFtitle \"a\"\r\n"), entry(bytesOf({9, 1, 'a'})));
}

// An answer set compiles to the records of the same answers written out.
TEST(SourceFormat, AnAnswerSetIsItsAnswersWrittenOut) {
  // Question "a" puts both answers on scale 3; question "b" names no scale.
  const std::string plain =
      "question \"a\"\n  answer \"Да\" points 2 scale 3\n  answer \"Нет\" key \"n\" scale 3\n"
      "question \"b\"\n  answer \"Да\" points 2 next end\n  answer \"Нет\" key \"n\"\nend\n";
  // Only "a" uses the set, with the scale given once on its answers line and applied to both
  // answers. "b" stays written out, so the set must neither leak into a later question nor add
  // bytes where it is declared.
  const std::string set =
      "answerset yesno   # labels, keys and points once\n  answer \"Да\" points 2\n  answer \"Нет\" key \"n\"\n"
      "question \"a\"\n  answers yesno scale 3\n"
      "question \"b\"\n  answer \"Да\" points 2 next end\n  answer \"Нет\" key \"n\"\nend\n";
  EXPECT_EQ(build(set), build(plain));
}

// One row of the table below; the text in error has to match in full, position included.
struct BadSource {
  const char* source;
  const char* error;
};

// Named by the error it expects, in the test listing.
void PrintTo(const BadSource& b, std::ostream* os) { *os << b.error; }

class BadSources : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSources, ReportFileLineColumnAndWhat) {
  // The name given here is the one that opens every expected message.
  const ReadResult r = readSource(GetParam().source, "bad.tst");
  std::string error;
  if (r.error) {
    error = r.error->describe();
  } else {
    // Some faults show only after a clean read, when the entries are compiled, so both stages are
    // tried. The file is dereferenced only when the reader reported no error. A source that passes
    // both yields "(none)", which matches no row and fails the test.
    const CompileResult c = compileLibrary({*r.file});
    error = c.error ? c.error->describe() : "(none)";
  }
  EXPECT_EQ(error, GetParam().error);
}

// Positions are line:column, both from 1, and a column points at the offending character: in title
// "Tea ☕" the cup is the 12th. A missing value is reported where it would have begun, so a bare
// "title" gives column 7, after a space. For "length 1" over title "abc" the body is 2 + 3 = 5
// bytes, and the fault lies at the length statement. The byte order mark literal is split before
// "end" because the e would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSources,
    ::testing::Values(
        BadSource{"title \"Tea ☕\"\n", "bad.tst:1:12: the character ☕ (U+2615) has no code page 866 form"},
        BadSource{"title \"•\"\n", "bad.tst:1:8: the character • (U+2022) has no code page 866 form"},
        BadSource{"\n\ntitle \"open\n", "bad.tst:3:7: the string is not closed on its line"},
        BadSource{"title \"a\\q\"\n", "bad.tst:1:9: an unknown escape; write \\\\, \\\" or \\x and two hex digits"},
        BadSource{"title \"a\\x4\"\n", "bad.tst:1:9: \\x takes two hex digits and has one here; write \\x04 for that byte"},
        BadSource{"title \"a\\xg\"\n", "bad.tst:1:9: \\x takes two hex digits, as in \\x0D, and has none here"},
        BadSource{"title \"a\tb\"\n", "bad.tst:1:9: a tab stands raw in a string; write it as \\x09"},
        BadSource{"title \"a\x01\"\n", "bad.tst:1:9: a control character (U+0001) stands raw in a string; write it as \\x01"},
        BadSource{"title \"a\"\rend\r", "bad.tst:1:10: a carriage return (CR) stands alone inside a line; save the file with LF or CR LF line ends"},
        BadSource{"end\n\xEF\xBB\xBF" "end\n", "bad.tst:2:1: a byte order mark (U+FEFF) stands inside the file; only the file's first bytes may hold one: remove it"},
        BadSource{"answerset yn\n answer \"a\" scale 2\n", "bad.tst:2:13: an answer set gives labels, keys and points; 'scale' goes with each question (answers NAME scale S, or answer lines)"},
        BadSource{"question\n answers yn\n", "bad.tst:2:10: no answer set is named 'yn'"},
        BadSource{"answerset yn\nquestion\n answers yn\n", "bad.tst:3:10: the answer set 'yn' has no answers"},
        BadSource{"answerset yn\n answer \"a\"\nquestion\n answers yn\n answer \"b\"\n",
                  "bad.tst:5:2: this question takes its answers from an answer set; give either the set or answer lines"},
        BadSource{"answerset yn\n answer \"a\"\nquestion\n answer \"b\"\n answers yn\n",
                  "bad.tst:5:2: this question has its answers already; give either an answer set or answer lines"},
        BadSource{"answerset yn\n answer \"a\"\nquestion\n answers yn scale 6\n", "bad.tst:4:19: scale 6 does not exist; there are scales 1..5"},
        BadSource{"answerset yn\nanswerset yn\n", "bad.tst:2:11: the answer set name 'yn' is taken (line 1)"},
        BadSource{"title \"\xD0\"\n", "bad.tst:1:8: the file is not valid UTF-8 here"},
        BadSource{"titel \"a\"\n", "bad.tst:1:1: unknown statement 'titel'"},
        BadSource{"title\n", "bad.tst:1:7: expected the title in quotes here"},
        BadSource{"title \"a\" \"b\"\n", "bad.tst:1:11: unexpected text in quotes at the end of the line"},
        BadSource{"end now\n", "bad.tst:1:5: unexpected 'now' at the end of the line"},
        BadSource{"\"stray text\"\n", "bad.tst:1:1: a text line must follow a question, range or rangetext"},
        BadSource{"question\n answer \"a\"\n \"late\"\n", "bad.tst:3:2: question text goes before the answers"},
        BadSource{"answer \"a\"\n", "bad.tst:1:1: an answer must follow a question or an answer set"},
        BadSource{"question\n answer \"a\" points 256\n",
                  "bad.tst:2:20: expected a number from 0 to 255 here, not '256'"},
        BadSource{"question\n answer \"a\" points\n", "bad.tst:2:20: expected a number from 0 to 255 here"},
        // A scale's number is asked for as what it is, not as any byte.
        BadSource{"scale\n", "bad.tst:1:7: expected a scale number from 1 to 5 here"},
        BadSource{"scale x\n", "bad.tst:1:7: expected a scale number from 1 to 5 here, not 'x'"},
        BadSource{"question\n answer \"a\" scale\n", "bad.tst:2:19: expected a scale number from 0 to 5 here"},
        BadSource{"answerset yn\n answer \"a\"\nquestion\n answers yn scale\n",
                  "bad.tst:4:19: expected a scale number from 0 to 5 here"},
        BadSource{"question\n answer \"a\" key \"ab\"\n", "bad.tst:2:17: a key is exactly one character"},
        BadSource{"question\n answer \"a\" colour 2\n",
                  "bad.tst:2:13: expected key, points, scale or next here, not 'colour'"},
        BadSource{"question\n answer \"a\" points 1 points 2\n", "bad.tst:2:22: 'points' is given twice"},
        BadSource{"question\n answer \"a\" next nowhere\n", "bad.tst:2:18: no question is named 'nowhere'"},
        BadSource{"question q\nquestion q\n", "bad.tst:2:10: the question name 'q' is taken (line 1)"},
        BadSource{"question 12\n", "bad.tst:1:10: a question name must not be a number or 'end'"},
        BadSource{"range 5 70000\n", "bad.tst:1:9: expected a number from 0 to 65535 here, not '70000'"},
        BadSource{"bytes 1\n", "bad.tst:1:7: expected a byte in two hex digits here, not '1'"},
        BadSource{"tail 00\ntitle \"a\"\n", "bad.tst:2:1: nothing may follow the tail byte"},
        BadSource{"length 1\ntitle \"abc\"\n", "bad.tst:1:1: the length 1 is shorter than the test's 5 bytes"},
        BadSource{"length 1\nlength 2\n", "bad.tst:2:1: the test has its length already"}));

TEST(SourceFormat, OversizedStringsAndBodies) {
  // A title's length is stored in one byte, so 256 is the first size that does not fit. The read
  // itself succeeds; the fault comes from compileLibrary.
  const std::string longTitle = "title \"" + std::string(256, 'a') + "\"\n";
  EXPECT_EQ(compileLibrary({*readSource(longTitle, "x").file}).error->describe(),
            "x:1:1: the title is 256 bytes long; at most 255 fit");
  std::string big = "test\n";
  for (int i = 0; i < 700; ++i) big += "question \"" + std::string(100, 'a') + "\"\n";
  EXPECT_EQ(compileLibrary({*readSource(big, "x").file}).error->describe(),
            "x:1:1: the test is 72100 bytes long; a library entry holds at most 65535");
}

}  // namespace
}  // namespace tstbib
