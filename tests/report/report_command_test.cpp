// tstres report over a real SQLite store: the filters choose the runs, the
// page lands whole or not at all, and usage errors say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "results/store.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// Times are in hundredths of a second. Day 0 is 25 December 2026 and each further day adds 86400
// seconds, so day 2 is the 27th; the run ends 9 seconds after its start. The LL keeps the sum in
// 64 bits, which the factor of 100 needs.
results::RunRecord run(const std::string& id, const std::string& login, int day) {
  results::RunRecord r;
  r.header.runId = id;
  r.header.startedAt = {(1798178703LL + day * 86400LL) * 100, 180};
  r.header.login = login;
  r.header.libraryPath = "/srv/tst.bib";
  r.header.librarySha256 = std::string(64, 'a');
  r.header.testNumber = 1;
  r.header.testTitle = "Утро";
  r.answers = {{1, 1, 1, "Да", 250, true}};
  r.end = results::RunEnd{{r.header.startedAt.unixCs + 900, 180}, results::Ending::End,
                          {{1, "Бодрость", 3}, {2, "", 0}, {3, "", 0}, {4, "", 0}, {5, "", 0}},
                          {{1, 1, 0, 5, "Так себе"}}, {}};
  return r;
}

// Steps on by one character after a match, so overlapping matches count as well: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    // The store is local and closes when SetUp returns, before the tool opens the same file.
    const auto store = results::openStore(db, results::OpenMode::ReadWrite);
    for (const auto& r : {run("a0000000-0000-4000-8000-000000000001", "ivanova", 0),
                          run("a0000000-0000-4000-8000-000000000002", "petrov", 1),
                          run("a0000000-0000-4000-8000-000000000003", "ivanova", 2)}) {
      ASSERT_TRUE(store->insertRun(r));
    }
  }
  // Empties both streams first, so out and err hold the text of the latest call alone.
  int tool(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return runTool(args, out, err);
  }
  test_support::TempDirectory dir{"report"};
  // Built from dir, so it has to be declared after it: members are initialised in order of
  // declaration.
  std::string db = dir.path("r.db");
  std::ostringstream out, err;
};

TEST_F(ReportCommand, WritesThePageOfTheFilteredRuns) {
  const std::string page = dir.path("r.html");
  // Each filter drops a different run: the login removes petrov's, the date removes ivanova's of
  // the 25th. Only the run ending in 3, of the 27th, passes both.
  ASSERT_EQ(tool({"report", db, "--login", "ivanova", "--since", "2026-12-26", "-o", page}), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  std::ifstream in(page);
  const std::string html{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(occurrences(html, "<tr class=\"run\""), 1u);
  EXPECT_NE(html.find("a0000000-0000-4000-8000-000000000003"), std::string::npos);
  EXPECT_NE(html.find("Отбор: <bdi>--login ivanova --since 2026-12-26</bdi>."), std::string::npos);

  // Without -o the page goes to the output stream, and without filters it has all three runs.
  ASSERT_EQ(tool({"report", db}), 0);
  EXPECT_EQ(occurrences(out.str(), "<tr class=\"run\""), 3u);
}

TEST_F(ReportCommand, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"report"}, "give one store"},
      {{"report", db, db}, "give one store"},
      {{"report", db, "--format", "csv"}, "--format"},
      {{"report", db, "--since", "вчера"}, "--since"},
      // In Russian, as the page, and in the words of what happened.
      {{"report", dir.path("none.db")}, "tstres report: " + dir.path("none.db") + ": файла базы нет\n"},
      {{"report", db, "-o", dir.path("no/such/dir/r.html")},
       "tstres report: не удаётся записать " + dir.path("no/such/dir/r.html") + ": нет такого каталога\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool(c.args), 2) << c.says;
    // A part of the message is enough; where the expected text ends in a newline, the end of the
    // line is checked too.
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
  // A report on a store that is not there must not create one.
  EXPECT_FALSE(std::filesystem::exists(dir.path("none.db")));
}

// Past a few thousand runs the run list goes to a scratch file in $TMPDIR:
// where none can be made the report fails in the operator's words, and the
// page is not written.
TEST_F(ReportCommand, AScratchFileThatCannotBeMadeFailsTheReport) {
  {
    const auto store = results::openStore(db, results::OpenMode::ReadWrite);
    std::vector<results::RunRecord> runs;
    // With the three runs of SetUp the store holds 2103. The ids begin with b and so cannot clash
    // with those, which begin with a.
    for (int i = 0; i < 2100; ++i) {
      char id[40];
      std::snprintf(id, sizeof id, "b0000000-0000-4000-8000-%012d", i);
      runs.push_back(run(id, "many", i % 30));
    }
    const auto inserted = store->insertRuns(runs);
    ASSERT_EQ(std::count(inserted.begin(), inserted.end(), true), 2100);
  }
  const char* before = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv. Later the pointer is only tested
  // for null, to tell a variable that was unset from an empty one.
  const std::string saved = before ? before : "";
  const std::string missing = dir.path("no-such-dir");
  ::setenv("TMPDIR", missing.c_str(), 1);
  const std::string page = dir.path("r.html");
  const int status = tool({"report", db, "-o", page});
  // Restored before the checks, so that neither the second report nor a later test in this process
  // runs with the missing directory.
  if (before) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err.str(), "tstres report: не удаётся записать временный файл в " + missing + ": нет такого каталога\n");
  EXPECT_FALSE(std::filesystem::exists(page));
  // The same command now succeeds, so the missing scratch directory alone made it fail.
  ASSERT_EQ(tool({"report", db, "-o", page}), 0) << err.str();
}

}  // namespace
}  // namespace tstres
