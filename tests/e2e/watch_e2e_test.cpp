// tstres watch, the real tool in a pseudo-terminal, over a class of real
// programs in take mode writing one store: SQLite, then a server read as
// its reader role. And every way out gives the terminal back.
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "results/local_time.h"
#include "results/pg_fixture.h"
#include "results_e2e_fixture.h"

namespace {

using e2e::PtySession;
namespace keys = e2e::keys;

constexpr int Students = 25;
const std::string France = "Столица Франции?", Japan = "Столица Японии?", Australia = "Столица Австралии?";

std::string name(int n) { return "Ученик " + std::string(n < 10 ? "0" : "") + std::to_string(n); }

struct Engine {
  const char* name;
  bool server;
};

class WatchEndToEnd : public ResultsEndToEnd, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    ResultsEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    if (!GetParam().server) {
      writeTarget = readTarget = db();
      return;
    }
    pg = std::make_unique<results_test::PgStore>();
    ASSERT_TRUE(pg->writer);
    writeTarget = pg->writer->target();
    readTarget = pg->reader->target();
  }

  std::unique_ptr<PtySession> student(int n) const {
    return std::make_unique<PtySession>(e2e::binPath("tst"),
                                        std::vector<std::string>{"--take", "tst.bib", "--test", "3", "--respondent",
                                                                 name(n), "--results-db", writeTarget},
                                        options);
  }

  // The watch's line of a student, or nothing.
  static int rowOf(const PtySession& w, const std::string& who) {
    for (int y = 4; y <= 23; ++y)
      if (w.row(y).find(who) != std::string::npos) return y;
    return 0;
  }

  std::unique_ptr<results_test::PgStore> pg;
  std::string writeTarget, readTarget;
};

TEST_P(WatchEndToEnd, AClassTakingATestIsFollowedLive) {
  PtySession w(e2e::binPath("tstres"), {"watch", readTarget, "--stuck", "3"}, options);
  ASSERT_TRUE(w.waitForText("Наблюдение: все тесты")) << w.dump();
  ASSERT_TRUE(w.waitForText("Начато: 0")) << w.dump();

  std::vector<std::unique_ptr<PtySession>> cls;
  for (int n = 1; n <= Students; ++n) cls.push_back(student(n));
  for (auto& s : cls) ASSERT_TRUE(s->waitForText(France)) << s->dump();
  ASSERT_TRUE(w.waitForText("Начато: 25  идут: 25  завершено: 0  прервано: 0")) << w.dump();

  // Each answer shows on its line.
  for (int n = 1; n <= 5; ++n) {
    cls[static_cast<std::size_t>(n - 1)]->send("2");
    ASSERT_TRUE(w.waitFor([&] {
      const int y = rowOf(w, name(n));
      return y && w.row(y).find("   1    1 ") != std::string::npos;
    })) << w.dump();
  }
  // Student 1 finishes: its ending, and the counts.
  PtySession& first = *cls[0];
  ASSERT_TRUE(first.waitForText(Japan)) << first.dump();
  first.send("1");
  ASSERT_TRUE(first.waitForText(Australia)) << first.dump();
  first.send("1");
  ASSERT_TRUE(w.waitForText("Начато: 25  идут: 24  завершено: 1  прервано: 0")) << w.dump();
  ASSERT_TRUE(w.waitFor([&] { return w.row(rowOf(w, name(1))).find("конец") != std::string::npos; })) << w.dump();
  // The first line (student 1) chosen: the line chosen at the start is the
  // first of the runs the first refresh found, which may be any student's.
  w.send(keys::Home);
  ASSERT_TRUE(w.waitFor([&] { return rowOf(w, name(1)) == 4 && w.cell(3, 4).bg == 7; })) << w.dump();
  // Student 6 has not answered for longer than three seconds: light red.
  ASSERT_TRUE(w.waitFor([&] {
    const int y = rowOf(w, name(6));
    return y && w.cell(3, y).fg == 9;
  })) << w.dump();
  // Enter on it shows its answers; Esc goes back.
  w.send(keys::Enter);
  ASSERT_TRUE(w.waitForText("answers (seq, question, answer, time, label)")) << w.dump();
  w.send(keys::End);  // the rest of it
  ASSERT_TRUE(w.waitForText("result lines")) << w.dump();
  w.send(keys::Esc);
  ASSERT_TRUE(w.waitForText("Начато: 25")) << w.dump();
  w.send(keys::AltX);
  const auto status = w.waitExit();
  ASSERT_TRUE(status.has_value()) << w.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(w.normalMode());
  for (auto& s : cls) s->signal(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Engines, WatchEndToEnd,
                         ::testing::Values(Engine{"sqlite", false}, Engine{"server", true}),
                         [](const ::testing::TestParamInfo<Engine>& p) { return std::string(p.param.name); });

// The server stopped and started while watching: the header says so, the
// last figures stay, and the view recovers by itself.
TEST_F(ResultsEndToEnd, WatchingAServerThatStopsAndStartsAgain) {
  test_support::PrivateServer server;
  ASSERT_EQ(test_support::pgRun(test_support::pgTarget(server.dir(), "postgres"), "CREATE DATABASE results"), "");
  const std::string target = test_support::pgTarget(server.dir(), "results");
  results::initialisePostgresStore(target, {});
  results::RunRecord run;
  run.header = {"31111111-0000-4000-8000-000000000001", results::localNow(), "Анна", "pupil", "class1", "", "1.0",
                "/srv/tst.bib", std::string(64, 'a'), 3, "Столицы", false, 0, 0};
  results::openStore(target, results::OpenMode::ReadWrite)->beginRun(run.header);
  PtySession w(e2e::binPath("tstres"), {"watch", target}, options);
  ASSERT_TRUE(w.waitForText("Начато: 1  идут: 1")) << w.dump();
  ASSERT_TRUE(server.stop());
  ASSERT_TRUE(w.waitForText("нет связи с базой")) << w.dump();
  EXPECT_TRUE(w.contains("Начато: 1  идут: 1") && w.contains("Анна"));
  ASSERT_TRUE(server.restart());
  results::openStore(target, results::OpenMode::ReadWrite)->addAnswer(run.header.runId, {1, 1, 2, "", 500, true});
  ASSERT_TRUE(w.waitFor([&] { return !w.contains("нет связи с базой") && w.row(4).find("   1    1 ") != std::string::npos; }))
      << w.dump();
  w.send(keys::AltX);
  ASSERT_TRUE(w.waitExit().has_value());
  EXPECT_TRUE(w.normalMode());
}

// SIGTERM, SIGHUP and a fatal signal end it by that signal with the
// terminal given back, as Alt+X does with status 0.
TEST_F(ResultsEndToEnd, WatchGivesTheTerminalBackOnEveryWayOut) {
  results::openStore(db(), results::OpenMode::ReadWrite);
  for (const int sig : {SIGTERM, SIGHUP, SIGSEGV, 0}) {
    SCOPED_TRACE(sig);
    PtySession w(e2e::binPath("tstres"), {"watch", db()}, options);
    ASSERT_TRUE(w.waitForText("Начато: 0")) << w.dump();
    ASSERT_TRUE(w.altScreen());
    if (sig)
      w.signal(sig);
    else
      w.send(keys::AltX);
    const auto status = w.waitExit();
    ASSERT_TRUE(status.has_value()) << w.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{sig != 0, sig}));
    EXPECT_TRUE(w.normalMode());
  }
}

}  // namespace
