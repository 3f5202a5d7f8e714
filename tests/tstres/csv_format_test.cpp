// Runs as CSV rows, plain and for a spreadsheet.
#include <gtest/gtest.h>

#include <sstream>

#include "csv_format.h"
#include "sample_runs.h"

namespace tstres {
namespace {

// Writes the head and then the given runs in one CSV style into a string, which the tests compare
// with exact text. The style decides separator, line end, decimal mark and quoting, so the same
// sample runs are checked in the plain and the spreadsheet form.
std::string rows(const CsvStyle& style, std::initializer_list<results::RunRecord> runs) {
  std::ostringstream out;
  writeCsvHead(out, style);
  for (const results::RunRecord& r : runs) writeCsvRow(out, r, style);
  return out.str();
}

TEST(CsvField, QuotedOnlyWhenItMustBeAndQuotesDoubled) {
  struct Case {
    const char* text;
    const char* plain;
    const char* spreadsheet;
  };
  // Whether a separator forces quotes depends on the style: a comma does in the plain form, a
  // semicolon in the spreadsheet one. Quotes, LF and a lone CR force them in both. A single quote
  // character becomes four: two around it and itself doubled.
  const Case cases[] = {
      {"", "", ""},
      {"Иванова Анна", "Иванова Анна", "Иванова Анна"},
      {"a,b", "\"a,b\"", "a,b"},
      {"a;b", "a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
      {"cr\ronly", "\"cr\ronly\"", "\"cr\ronly\""},
      {"\"", "\"\"\"\"", "\"\"\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csvField(c.text, plainCsv()), c.plain) << c.text;
    EXPECT_EQ(csvField(c.text, spreadsheetCsv()), c.spreadsheet) << c.text;
  }
}

// A run as a server reads it back, stamped with the role that recorded it.
results::RunRecord recordedBy(results::RunRecord run, const std::string& role) {
  run.header.recordedBy = role;
  return run;
}

TEST(CsvRows, PlainHeaderAndRowsOfWholeInterruptedAndUnfinishedRuns) {
  const std::string sha(64, 'a');
  EXPECT_EQ(rows(plainCsv(), {recordedBy(wholeRun(), "anna"), interruptedRun(), unfinishedRun()}),
            "run_id,started_at,ended_at,ending,duration_s,respondent,login,host,test_number,test_title,"
            "library_sha256,total_1,total_2,total_3,total_4,total_5,ranges,answers,recorded_by\n"
            "0f3c2a9e-1b7d-4c55-9a61-3e8f0d2b7c14,2026-12-25T09:05:03.27+03:00,2026-12-25T09:06:26.54+03:00,end,"
            "83.27,\"Иванова \"\"Аня\"\", 7;Б\",ivanova,class1,2,\"Тест: \"\"Утро\"\",\nвторая строка; конец\"," +
                sha + ",12,0,0,0,0,1:2;3:1,1:2 3:1,anna\n" +
            "7d1e0c44-0000-4000-8000-00000000000a,2026-12-25T09:05:03.27+03:00,2026-12-25T09:05:08.00+03:00,"
            "interrupted,4.73,\"=HYPERLINK(\"\"x\"\")\",ivanova,class1,2,\"Тест: \"\"Утро\"\",\nвторая строка; "
            "конец\"," +
                sha + ",,,,,,,1:2,\n" +
            "a0000000-0000-4000-8000-000000000001,2026-12-25T09:05:03.27+03:00,,,,,ivanova,class1,2,"
            "\"Тест: \"\"Утро\"\",\nвторая строка; конец\"," +
                sha + ",,,,,,,1:2 3:1,\n");
}

TEST(CsvRows, SpreadsheetFormHasMarkSemicolonsCrlfDecimalCommaAndNoFormulas) {
  // A role's name is any text the server allows: guarded as a respondent's.
  const std::string text = rows(spreadsheetCsv(), {recordedBy(interruptedRun(), "=1+1")});
  ASSERT_TRUE(text.starts_with("\xEF\xBB\xBFrun_id;started_at;"));
  EXPECT_NE(text.find(";library_sha256;total_1;total_2;total_3;total_4;total_5;ranges;answers;recorded_by\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(";interrupted;4,73;\"'=HYPERLINK(\"\"x\"\")\";ivanova;class1;2;"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(";;;;;;;1:2;'=1+1\r\n"));
  EXPECT_NE(rows(spreadsheetCsv(), {wholeRun()}).find(";12;0;0;0;0;\"1:2;3:1\";1:2 3:1;\r\n"), std::string::npos);
}

// The byte order mark says UTF-8, and readers decode it strictly: bytes of a
// store written elsewhere that are not UTF-8 become U+FFFD, as in JSON Lines.
TEST(CsvField, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Bad\xff\xfe byte", "Bad" + fffd + fffd + " byte"},
      {"\xD0\x98\xD0", "\xD0\x98" + fffd},                    // cut off at the end
      {"\xC0\xAF;", "\"" + fffd + fffd + ";\""},              // an overlong "/", then quoted for the ';'
      {"\xED\xA0\x80", fffd + fffd + fffd},                    // a surrogate
      {"Иванова", "Иванова"}};
  for (const auto& [text, written] : cases) EXPECT_EQ(csvField(text, spreadsheetCsv()), written) << text;
}

}  // namespace
}  // namespace tstres
