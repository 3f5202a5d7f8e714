// Whether a store holds a completed run of a test by a login (and a
// respondent): the query behind --once, in the SQLite engine, in the
// interface's own walk over the runs, and on a server asked by the writer
// role, which may not read the runs; all must agree case by case.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "results/store.h"
#include "pg_fixture.h"
#include "store_fixture.h"

namespace {

using results::Ending;
using results_test::sampleRun;
using results_test::StoreDir;

// The interface's default answer, over the same engine's forEachRun.
class WalkingStore final : public results::Store {
 public:
  explicit WalkingStore(results::Store& inner) : inner_(inner) {}
  void beginRun(const results::RunHeader& h) override { inner_.beginRun(h); }
  void addAnswer(const std::string& id, const results::AnswerRecord& a) override { inner_.addAnswer(id, a); }
  void endRun(const std::string& id, const results::RunEnd& e) override { inner_.endRun(id, e); }
  bool insertRun(const results::RunRecord& r) override { return inner_.insertRun(r); }
  void forEachRun(const results::RunFilter& f, const results::RunVisit& v, const results::BadRunVisit& s) override {
    inner_.forEachRun(f, v, s);
  }
  std::optional<results::RunRecord> loadRun(const std::string& id) override { return inner_.loadRun(id); }
  bool beginRunOnce(const results::RunHeader& h, const results::OnceRule& r) override {
    return inner_.beginRunOnce(h, r);
  }
  bool grantRetake(const results::Retake& r) override { return inner_.grantRetake(r); }

 private:
  results::Store& inner_;
};

std::string id(int n) { return "00000000-0000-4000-8000-00000000000" + std::to_string(n); }

// Fills `store`, then asks `asked` (the same store, or another connection
// to it) each case.
void expectCompletedRuns(results::Store& store, results::Store& asked, bool walkToo) {
  const std::string sha(64, 'a'), other(64, 'b');
  auto put = [&](const std::string& id, const std::string& login, const std::string& respondent,
                 const std::string& digest, int number, std::optional<Ending> ending) {
    results::RunRecord run = sampleRun(id);
    run.header.login = login;
    run.header.respondent = respondent;
    run.header.librarySha256 = digest;
    run.header.testNumber = number;
    if (ending)
      run.end->ending = *ending;
    else
      run.end.reset();
    if (ending == Ending::Interrupted) run.end = results::RunEnd{run.end->endedAt, Ending::Interrupted, {}, {}, {}};
    ASSERT_TRUE(store.insertRun(run));
  };
  put(id(1), "anna", "Анна", sha, 2, Ending::End);
  put(id(2), "boris", "Борис", sha, 2, Ending::Interrupted);
  put(id(3), "boris", "", sha, 3, std::nullopt);  // died with no ending
  put(id(4), "vera", "", sha, 2, Ending::TimeLimit);
  put(id(5), "gleb", "Глеб", other, 2, Ending::End);

  struct Case {
    const char* what;
    std::string login;
    std::optional<std::string> respondent;
    int number;
    bool found;
  };
  const Case cases[] = {
      {"ended, login alone", "anna", std::nullopt, 2, true},
      {"ended, login and respondent", "anna", "Анна", 2, true},
      {"another respondent of the login", "anna", "Вера", 2, false},
      {"another test of the library", "anna", std::nullopt, 3, false},
      {"interrupted", "boris", std::nullopt, 2, false},
      {"no ending", "boris", std::nullopt, 3, false},
      {"the time limit ends it too", "vera", std::nullopt, 2, true},
      {"no respondent stored, an empty one asked", "vera", "", 2, true},
      {"another library's test of that number", "gleb", std::nullopt, 2, false},
      {"a login with no runs", "dina", std::nullopt, 2, false},
  };
  WalkingStore walking(asked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(asked.hasCompletedRun(sha, c.number, c.login, c.respondent), c.found);
    if (walkToo) {
      EXPECT_EQ(walking.hasCompletedRun(sha, c.number, c.login, c.respondent), c.found) << "the interface's walk";
    }
  }
}

TEST(CompletedRun, OnlyAnEndedRunOfThatTestByThatLoginAndRespondentCounts) {
  StoreDir d;
  auto store = results::openStore(d.db, results::OpenMode::ReadWrite);
  expectCompletedRuns(*store, *store, true);
}

TEST(CompletedRun, TheWriterOfAServerAsksWithoutReadingTheRuns) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  auto store = results::openStore(s.writer->target(), results::OpenMode::ReadWrite);
  // As --once opens it: for reading, with the writer's rights alone.
  auto asked = results::openStore(s.writer->target(), results::OpenMode::ReadOnly);
  expectCompletedRuns(*store, *asked, false);
  EXPECT_NE(test_support::pgRun(test_support::pgTarget(s.db.server(), s.db.name(), "nobody_else"),
                                "SELECT tst.has_completed_run('a', 1, 'x', false, NULL)"),
            "")
      << "a role init did not name may not call it";
}

}  // namespace
