// The teacher's screen on the headless backend over a real SQLite store,
// read on the screen's own thread by a feed that the test steps: each
// refresh of the screen takes one step (a write to the store, the store
// going away), and the screen drawn before it is kept for the checks: a
// key typed at refresh k shows in the screen kept at k + 2.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/headless/headless_kit.h"
#include "results/store.h"
#include "support/temp_directory.h"
#include "watch/watch_screen.h"

namespace {

using namespace tstres::watch;
using results::RunRecord;

// 2026-12-25 09:00:00 +03:00, the lesson's start.
constexpr std::int64_t LessonCs = 179817840000;

RunRecord run(const std::string& id, const std::string& name, std::int64_t startOffsetS) {
  RunRecord r;
  r.header = {id, {LessonCs + startOffsetS * 100, 180}, name, "pupil", "class1", "", "1.0", "/srv/tst.bib",
              std::string(64, 'a'), 3, "Столицы", false, 0, 600};
  return r;
}

results::AnswerRecord answer(int seq, int question, std::int64_t atS) { return {seq, question, 1, "", atS * 100, true}; }

struct Shot {
  std::vector<std::string> rows;  // 1..25 as UTF-8
  std::vector<kit::Byte> firstColumnAttr;
  const std::string& row(int y) const { return rows[static_cast<std::size_t>(y - 1)]; }
  bool contains(const std::string& text) const {
    for (const auto& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  int rowOf(const std::string& text) const {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    return 0;
  }
};

// Reads the store at each take, as the real feed's thread would, after the
// test's step for that refresh.
class SteppedFeed final : public Feed {
 public:
  SteppedFeed(kit::headless::HeadlessKit& hk, std::string db) : hk_(hk), db_(std::move(db)) {}
  std::vector<std::function<void()>> steps;
  std::vector<Shot> shots;  // the screen before each take
  bool down = false;

  FeedNews take() override {
    Shot shot;
    for (int y = 1; y <= kit::ScreenHeight; ++y) {
      shot.rows.push_back(hk_.row(y));
      shot.firstColumnAttr.push_back(hk_.attr(2, y));
    }
    shots.push_back(std::move(shot));
    // A screen that never takes the script's Alt+X must not hold the suite.
    if (shots.size() > 100) throw std::runtime_error("the screen went on past its script");
    if (next_ < steps.size()) steps[next_++]();
    FeedNews news;
    news.reads = true;
    if (down) return news;
    try {
      if (!store_) store_ = results::openStore(db_, results::OpenMode::ReadOnly);
      mark_ = store_->forEachChangedRun({}, mark_, [&](const RunRecord& r) { news.changed.push_back(r); },
                                        [](const results::BadRun&) {});
      news.connected = true;
    } catch (const results::StoreError& e) {
      store_.reset();
      news.reason = e.what();
    }
    return news;
  }

 private:
  kit::headless::HeadlessKit& hk_;
  std::string db_;
  std::unique_ptr<results::Store> store_;
  results::ChangeMark mark_;
  std::size_t next_ = 0;
};

class WatchScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    writer = results::openStore(db, results::OpenMode::ReadWrite);
    RunRecord done = run("11111111-0000-4000-8000-000000000001", "Антонова Анна", 0);
    done.answers = {answer(1, 1, 20), answer(2, 2, 40)};
    done.end = results::RunEnd{{LessonCs + 6000, 180}, results::Ending::End, {}, {}, {"  Итог: 5  "}};
    RunRecord quit = run("11111111-0000-4000-8000-000000000002", "Борисов Борис", 10);
    quit.end = results::RunEnd{{LessonCs + 3000, 180}, results::Ending::Interrupted, {}, {}, {}};
    RunRecord going = run("11111111-0000-4000-8000-000000000003", "Волков Вадим", 30);
    going.answers = {answer(1, 1, 30)};
    RunRecord stuck = run("11111111-0000-4000-8000-000000000004", "Громова Галя", 5);
    for (const RunRecord* r : {&done, &quit, &going, &stuck}) writer->insertRun(*r);
  }

  // The screen until the script ends with Alt+X; the clock starts at the
  // lesson's start plus two minutes.
  void watch(const std::string& script) {
    hk.backend.keys(script);
    setup.title = "Столицы";
    setup.stuckAfterCs = 6000;  // a minute
    const auto now = [&] { return results::Timestamp{LessonCs + 12000 + static_cast<std::int64_t>(hk.clock.nowMs() / 10), 180}; };
    runWatch(hk.kit, feed, setup, now);
  }

  test_support::TempDirectory dir{"watch"};
  std::string db = dir.path("r.db");
  std::unique_ptr<results::Store> writer;
  kit::headless::HeadlessKit hk;
  SteppedFeed feed{hk, db};
  WatchSetup setup;
};

TEST_F(WatchScreen, EachRunHasItsLineTheCountsAreRightAndTheStuckOneIsHighlighted) {
  feed.steps = {[] {}, [] {}, [&] { writer->addAnswer("11111111-0000-4000-8000-000000000003", answer(2, 5, 100)); },
                [] {}};
  watch("Down Down Down Down Down Down Down AltX");  // one key a refresh
  ASSERT_GE(feed.shots.size(), 3u);
  const Shot& first = feed.shots[1];
  EXPECT_NE(first.row(1).find("Наблюдение: Столицы"), std::string::npos) << first.row(1);
  EXPECT_NE(first.row(2).find("Начато: 4  идут: 2  завершено: 1  прервано: 1"), std::string::npos) << first.row(2);
  EXPECT_NE(first.row(2).find("09:02:00"), std::string::npos) << first.row(2);
  // By name: Антонова, Борисов, Волков, Громова.
  EXPECT_EQ(first.rowOf("Антонова Анна"), 4);
  EXPECT_NE(first.row(4).find("конец"), std::string::npos) << first.row(4);
  EXPECT_NE(first.row(5).find("прерван"), std::string::npos) << first.row(5);
  // Волков: question 1, one answer, 1:30 taken, 8:30 left of ten minutes, quiet 1:00.
  EXPECT_NE(first.row(6).find("   1    1   1:30   8:30   1:00 идёт"), std::string::npos) << first.row(6);
  // Громова: no answer in 1:55, past the minute: highlighted; the others not.
  EXPECT_NE(first.row(7).find("Громова Галя"), std::string::npos);
  EXPECT_EQ(first.firstColumnAttr[6], 0x0C);
  EXPECT_EQ(first.firstColumnAttr[5], 0x07);
  // The answer written between two refreshes is on the next screen.
  const Shot& later = feed.shots.back();
  EXPECT_NE(later.row(6).find("   5    2"), std::string::npos) << later.row(6);
}

// Enter shows the chosen run as tstres show does, Esc goes back; F1 lists
// the keys over whatever is shown, any key closes it; F2 changes the order.
TEST_F(WatchScreen, EnterShowsTheRunsAnswersEscGoesBackF1ListsTheKeysF2Reorders) {
  watch("Enter F1 Space Esc F2 F2 Space AltX");
  ASSERT_EQ(feed.shots.size(), 8u);
  const Shot& detail = feed.shots[2];
  EXPECT_NE(detail.row(1).find("Антонова Анна"), std::string::npos) << detail.row(1);
  EXPECT_TRUE(detail.contains("answers (seq, question, answer, time, label)"));
  EXPECT_TRUE(detail.contains("run         11111111-0000-4000-8000-000000000001"));
  EXPECT_TRUE(feed.shots[3].contains(" Клавиши ") && feed.shots[3].contains("run         11111111"));
  EXPECT_TRUE(feed.shots[4].contains("answers (seq") && !feed.shots[4].contains(" Клавиши "));
  EXPECT_TRUE(feed.shots[5].contains("Начато: 4"));
  EXPECT_NE(feed.shots[6].row(24).find("по началу"), std::string::npos);
  // By state: the stuck run first, then the one in progress, the done, the interrupted.
  const Shot& byState = feed.shots[7];
  EXPECT_NE(byState.row(24).find("по состоянию"), std::string::npos);
  EXPECT_EQ(byState.rowOf("Громова Галя"), 4);
  EXPECT_EQ(byState.rowOf("Волков Вадим"), 5);
  EXPECT_EQ(byState.rowOf("Антонова Анна"), 6);
  EXPECT_EQ(byState.rowOf("Борисов Борис"), 7);
}

// A store that stops answering: the header says so over the last figures,
// and the screen goes on and recovers by itself once it answers again.
TEST_F(WatchScreen, AStoreThatStopsAnsweringIsShownInTheHeaderAndTheScreenRecovers) {
  feed.steps = {[] {}, [&] { feed.down = true; }, [] {},
                [&] {
                  feed.down = false;
                  writer->beginRun(run("11111111-0000-4000-8000-000000000005", "Дмитриев Денис", 100).header);
                },
                [] {}};
  watch("Down Down Down Down Down AltX");
  ASSERT_EQ(feed.shots.size(), 6u);
  EXPECT_FALSE(feed.shots[1].contains("нет связи с базой"));
  EXPECT_TRUE(feed.shots[2].contains("нет связи с базой"));
  EXPECT_TRUE(feed.shots[3].contains("нет связи с базой") && feed.shots[3].contains("Начато: 4") &&
              feed.shots[3].contains("Громова Галя"));
  EXPECT_FALSE(feed.shots[4].contains("нет связи с базой"));
  EXPECT_TRUE(feed.shots[4].contains("Начато: 5") && feed.shots[4].contains("Дмитриев Денис"));
}

// A click on a run chooses it, a second click shows it, the right button
// goes back.
TEST_F(WatchScreen, TheMouseChoosesAndOpensARun) {
  hk.backend.click(10, 6);
  hk.backend.click(10, 6);
  hk.backend.click(10, 10, kit::scan::MouseRight);
  watch("Space AltX");
  ASSERT_EQ(feed.shots.size(), 5u);
  EXPECT_EQ(feed.shots[2].firstColumnAttr[5], 0x70);
  EXPECT_NE(feed.shots[3].row(1).find("Волков Вадим"), std::string::npos) << feed.shots[3].row(1);
  EXPECT_TRUE(feed.shots[4].contains("Начато: 4"));
}

}  // namespace
