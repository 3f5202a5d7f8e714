// A test as a spreadsheet's table: the sample's tests there and back byte for
// byte, tables as spreadsheet programs save them, and faults at their cells.
#include <gtest/gtest.h>

#include "library_entries.h"
#include "tool_fixture.h"

namespace tstbib {
namespace {

// The path is set by the build. Messages repeat it as given on the command line, so the last test
// below compares against this same string.
const std::string Sample = TST_SAMPLE_LIBRARY;

// Every sample test to a table, each table imported, the sources built:
// the sample's bytes; and each table built and written back is itself.
TEST_F(ToolFixture, TheSampleTestsGoThroughTablesByteForByte) {
  const std::string sample = read(Sample);
  const auto entries = splitLibrary(std::vector<kit::Byte>(sample.begin(), sample.end())).entries;
  // Stops here on any other count: the comparison with 6.csv at the end needs a sixth test.
  ASSERT_EQ(entries.size(), 6u);
  // Grows into the argument list of the final build: the command, then one source per test in
  // library order, then the output. The order matters, since the result is compared with the whole
  // sample.
  std::vector<std::string> sources{"build"};
  for (std::size_t t = 1; t <= entries.size(); ++t) {
    const std::string n = std::to_string(t);
    // Here -t is required, because the sample lists several tests; the built file in the last step
    // of the chain holds one and needs none. Each step reads what the step before wrote, so a
    // failed one ends the test.
    ASSERT_EQ(tool({"table", Sample, "-t", n, "-o", path(n + ".csv")}), Clean) << err();
    ASSERT_EQ(tool({"import", path(n + ".csv"), "-o", path(n + ".tst")}), Clean) << err();
    ASSERT_EQ(tool({"build", path(n + ".tst"), "-o", path(n + ".bib")}), Clean) << err();
    ASSERT_EQ(tool({"table", path(n + ".bib"), "-o", path(n + "-again.csv")}), Clean) << err();
    EXPECT_EQ(read(n + "-again.csv"), read(n + ".csv")) << "test " << t;
    sources.push_back(path(n + ".tst"));
  }
  sources.insert(sources.end(), {"-o", path("all.bib")});
  ASSERT_EQ(tool(sources), Clean) << err();
  // Compares inside EXPECT_TRUE, so a mismatch does not print two binary files.
  EXPECT_TRUE(read("all.bib") == read(Sample));
  // The sample's own table is what table writes of the test it builds.
  EXPECT_EQ(read("6.csv"), read(std::string(TST_SOURCE_DIR) + "/examples/06_learning.csv"));
}

// How a program saves a table: the byte order mark, the delimiter, the line
// end, and whether every row is padded to the widest.
struct SavedAs {
  // Used only in failure messages, to tell which form broke.
  std::string program;
  bool bom;
  char delimiter;
  std::string lineEnd;
  bool padded;
};

// Writes rows as CSV in the given form. A cell is quoted only when it holds a double quote, a line
// break or this form's delimiter, so "Тучи, дождь" is quoted in the comma forms and bare in the
// semicolon ones. A line break inside a cell stays a plain \n even when rows end in \r\n.
std::string saved(const std::vector<std::vector<std::string>>& rows, const SavedAs& form) {
  std::size_t widest = 0;
  for (const auto& r : rows) widest = std::max(widest, r.size());
  std::string out = form.bom ? "\xEF\xBB\xBF" : "";
  // Takes a copy of each row, since padding changes it and the caller's rows are reused for the
  // next form.
  for (auto row : rows) {
    // Padding adds empty cells: the title row has 2 and the header 11, so the title line ends in
    // nine bare delimiters.
    if (form.padded) row.resize(widest);
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string& c = row[i];
      if (i) out += form.delimiter;
      if (c.find_first_of(std::string("\"\r\n") + form.delimiter) == std::string::npos) {
        out += c;
        continue;
      }
      out += '"';
      // Inside a quoted cell a double quote is written twice: "прогноз" with its quotes becomes
      // ""прогноз"".
      for (char ch : c) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += form.lineEnd;
  }
  return out;
}

// Chosen to strain the format: both delimiters and quotes in the title, line breaks inside cells,
// a named and an unnamed question. A row with an empty first cell gives another answer to the
// question above it. The "Снова" row has an explicit 0 for points, which must build the same as no
// points at all.
const std::vector<std::vector<std::string>> Rows{
    {"title", "Погода; \"прогноз\", коротко"},
    {"scale", "1", "Оптимизм"},
    {"range", "0", "1", "Возьмите зонт."},
    {"range", "2", "4", "День будет ясным,\nи вечер тоже."},
    {"question", "name", "text", "answer", "key", "points 1", "points 2", "points 3", "points 4", "points 5", "next"},
    {"1", "sky", "Какое небо?\nПосмотрите в окно.", "Ясное", "", "2", "", "", "", "", ""},
    {"", "", "", "Тучи, дождь", "т", "", "", "", "", "", "end"},
    {"2", "", "А завтра?", "Солнце", "", "2", "", "", "", "", ""},
    {"", "", "", "Снова", "", "0", "", "", "", "", "sky"},
    {"end"},
};

// The same test written by hand. A line break in a cell becomes a second text line, and points
// under "points 1" need no scale because 1 is the default.
const std::string RowsAsSource =
    "title \"Погода; \\\"прогноз\\\", коротко\"\nscale 1 \"Оптимизм\"\nrange 0 1 \"Возьмите зонт.\"\n"
    "range 2 4 \"День будет ясным,\"\n \"и вечер тоже.\"\n"
    "question sky \"Какое небо?\"\n \"Посмотрите в окно.\"\n answer \"Ясное\" points 2\n answer \"Тучи, дождь\" key \"т\" next end\n"
    "question \"А завтра?\"\n answer \"Солнце\" points 2\n answer \"Снова\" next sky\nend\n";

TEST_F(ToolFixture, TablesAsSpreadsheetProgramsSaveThemImport) {
  write("expected.tst", RowsAsSource);
  ASSERT_EQ(tool({"build", path("expected.tst"), "-o", path("expected.bib")}), Clean) << err();
  // The forms differ in byte order mark, delimiter, line end and padding, and nothing tells import
  // which one it gets: it has to work that out from the table.
  for (const SavedAs& form : {SavedAs{"Excel, CSV UTF-8 in a Russian locale", true, ';', "\r\n", true},
                              SavedAs{"Excel, CSV UTF-8 with the comma", true, ',', "\r\n", true},
                              SavedAs{"LibreOffice Calc", false, ';', "\n", true},
                              SavedAs{"LibreOffice Calc with the comma", false, ',', "\n", true},
                              SavedAs{"Google Sheets", false, ',', "\r\n", false}}) {
    write("t.csv", saved(Rows, form));
    ASSERT_EQ(tool({"import", path("t.csv"), "-o", path("t.tst")}), Clean) << form.program << ": " << err();
    ASSERT_EQ(tool({"build", path("t.tst"), "-o", path("t.bib")}), Clean) << form.program << ": " << err();
    // Compares the built bytes, not the sources, so import may lay out its source differently from
    // RowsAsSource. The imported source is printed on a mismatch.
    EXPECT_TRUE(read("t.bib") == read("expected.bib")) << form.program << "\n" << read("t.tst");
  }
}

// A fault names the file, the row and the column of its cell.
TEST_F(ToolFixture, ImportNamesTheCellAtFault) {
  // Takes up rows 1 and 2, so the first line a case adds is row 3. The eleven header cells are
  // columns A to K: answer is D, key E, points 1 to 5 are F to J and next is K.
  const std::string head = "title;T\nquestion;name;text;answer;key;points 1;points 2;points 3;points 4;points 5;next\n";
  // Each case pairs a table with the message after the file name. In "1;;q;a;;;x" the x is the
  // seventh cell, hence G3. An empty line still counts as a row, so the range after one is
  // reported in row 3. In the last case text and label are both 300 bytes long, and only the label
  // is refused.
  const std::vector<std::pair<std::string, std::string>> cases{
      {head + "1;;q;a;;;x;;;;\n", "row 3, column G (G3): expected a number from 0 to 255 here, not 'x'"},
      {head + "1;;q;a;;1;2;;;;\n", "row 3, column G (G3): an answer scores on one scale; this row gives points on scales 1 and 2"},
      {head + "1;;q;a;;;;;;;nowhere\n", "row 3, column K (K3): no question is named 'nowhere'"},
      {head + "2;;q;a;;;;;;;\n", "row 3, column A (A3): expected question 1 here, not '2'"},
      {head + ";;;a;;;;;;;\n", "row 3, column A (A3): an answer before any question: give the question's number here"},
      {head + "1;;q;a;;;;;;;\n;;;;;;;;;3;\n", "row 4, column D (D4): an answer needs its label (or its key) here: the question's other answers have labels"},
      {head + "1;;q;a;;;;;;;\nend\n1;;q;a;;;;;;;\n", "row 5, column A (A5): nothing may follow the end row"},
      {head + "1;;q☕;a;;;;;;;\n", "row 3, column C (C3): the character ☕ (U+2615) has no code page 866 form"},
      {head + "1;;q;a;ab;;;;;;\n", "row 3, column E (E3): a key is exactly one character"},
      {"title;T\nscale;6;x\n", "row 2, column B (B2): expected a scale number from 1 to 5 here, not '6'"},
      {"title;T\n\nrange;9;3;x\n", "row 3, column B (B3): the range 9 3 is empty: its low bound is above its high bound, so no total falls in it"},
      {"title;T\nquestion;name;text;label\n", "row 2, column D (D2): the header row has 'answer' here, not 'label'"},
      {"titel;T\n", "row 1, column A (A1): expected title, scale, range or the header row (question;name;text;...) here, not 'titel'"},
      {"title;T;x\n", "row 1, column C (C1): this cell should be empty: the row has 2 columns"},
      {"title;\"T\nscale;1\n", "row 1, column B (B1): a double quote stands inside a field that does not begin with one, or a quoted field is not closed"},
      // Excel's plain "CSV" in a Russian locale is Windows-1251, not UTF-8.
      {"title;\xCF\xF0\xE8\xEC\xE5\xF0\n", "row 1, column B (B1): this is not UTF-8; save the table as CSV in UTF-8 (\"CSV UTF-8\")"},
      {head + "1;;" + std::string(300, 'q') + ";" + std::string(300, 'a') + ";;;;;;;\n",
       "row 3, column D (D3): the label is 300 bytes long; at most 255 fit"},
  };
  for (const auto& [table, message] : cases) {
    write("bad.csv", table);
    EXPECT_EQ(tool({"import", path("bad.csv"), "-o", path("bad.tst")}), Errors) << table;
    // Matches the whole error output, so a second message or a warning beside the expected one
    // fails too.
    EXPECT_EQ(err(), path("bad.csv") + ": " + message + "\n") << table;
  }
  // Checked once after the loop: each case writes to the same path, so a file left by any of them
  // would still be there.
  EXPECT_FALSE(std::filesystem::exists(path("bad.tst")));
}

// What a table cannot hold is refused by name; dump writes it.
TEST_F(ToolFixture, TableRefusesWhatItCannotHold) {
  // Each source is valid and builds; only its table form is impossible. Scale 0 is the plainest
  // case: the points columns run from 1 to 5, so such an answer has nowhere to go.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"title \"T\"\nbytes 0A\nquestion \"q\"\n answer \"a\"\nend\n", "it holds records the readable statements do not cover"},
      {"title \"T\"\nquestion \"q\"\n answer \"a\" scale 0\nend\n", "question 1 has an answer scoring on scale 0, which has no column"},
      {"title \"T\"\nquestion \"q\"\n answer \"a\"\nend\nquestion \"r\"\n answer \"b\"\n", "an end mark stands before the last question"},
      {"title \"T\"\nquestion \"q\\x01\"\n answer \"a\"\nend\n", "question 1's text holds a control byte or byte FF, which a table cannot hold"},
  };
  for (const auto& [source, why] : cases) {
    write("t.tst", source);
    ASSERT_EQ(tool({"build", path("t.tst"), "-o", path("t.bib")}), Clean) << err();
    EXPECT_EQ(tool({"table", path("t.bib"), "-o", path("t.csv")}), Errors) << source;
    // The message names test 1 even though no -t was given, as the library has a single test.
    EXPECT_EQ(err(), "tstbib table: test 1 cannot be written as a table: " + why + "; dump writes it\n");
  }
  // Without -t a library of several tests is refused outright, rather than its first test being
  // taken.
  EXPECT_EQ(tool({"table", Sample, "-o", path("t.csv")}), Errors);
  EXPECT_EQ(err(), "tstbib table: " + Sample + " lists 6 tests; a table holds one: give -t N\n");
}

}  // namespace
}  // namespace tstbib
