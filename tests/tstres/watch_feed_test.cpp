// The screen's feed: the store read on a thread of its own, a store that
// is not there or stops answering reported, and the reading taken up again
// by itself, on SQLite and on a server stopped and started.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "results/pg_store.h"
#include "results/store.h"
#include "support/postgres.h"
#include "support/temp_directory.h"
#include "watch/watch_feed.h"

namespace {

using namespace std::chrono_literals;
using tstres::watch::FeedNews;
using tstres::watch::StoreFeed;

results::RunRecord begun(const std::string& id, const std::string& name) {
  results::RunRecord r;
  r.header = {id, {179817840000, 180}, name, "pupil", "class1", "", "1.0", "/srv/tst.bib",
              std::string(64, 'a'), 3, "Столицы", false, 0, 0};
  return r;
}

// What the feed told, gathered over takes.
struct Heard {
  std::map<std::string, std::size_t> answers;  // by run id
  bool connected = false;
  std::string reason;
};

// Takes from the feed until `done` holds or ten seconds pass; the feed
// reads every 50 ms, so this polls what it has handed over.
bool hear(StoreFeed& feed, Heard& heard, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    FeedNews news = feed.take();
    for (const auto& r : news.changed) heard.answers[r.header.runId] = r.answers.size();
    if (news.reads) {
      heard.connected = news.connected;
      heard.reason = news.reason;
    }
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

const std::string IdA = "21111111-0000-4000-8000-000000000001";
const std::string IdB = "21111111-0000-4000-8000-000000000002";

TEST(WatchFeed, AStoreNotThereYetIsReportedThenFollowedOnceItIs) {
  test_support::TempDirectory dir{"feed"};
  const std::string db = dir.path("r.db");
  StoreFeed feed(db, {}, 50ms);
  Heard heard;
  ASSERT_TRUE(hear(feed, heard, [&] { return !heard.reason.empty(); }));
  EXPECT_FALSE(heard.connected);
  auto writer = results::openStore(db, results::OpenMode::ReadWrite);
  writer->beginRun(begun(IdA, "Анна").header);
  ASSERT_TRUE(hear(feed, heard, [&] { return heard.connected && heard.answers.count(IdA); }));
  writer->addAnswer(IdA, {1, 1, 1, "", 100, true});
  ASSERT_TRUE(hear(feed, heard, [&] { return heard.answers[IdA] == 1; }));
}

// The server stopped while the feed follows it: reported with the reason,
// and followed again once it is back, with what was written meanwhile.
TEST(WatchFeed, AServerStoppedAndStartedIsReportedAndFollowedAgain) {
  test_support::PrivateServer server;
  ASSERT_EQ(test_support::pgRun(test_support::pgTarget(server.dir(), "postgres"), "CREATE DATABASE results"), "");
  const std::string target = test_support::pgTarget(server.dir(), "results");
  results::initialisePostgresStore(target, {});
  auto writer = results::openStore(target, results::OpenMode::ReadWrite);
  writer->beginRun(begun(IdA, "Анна").header);
  StoreFeed feed(target, {}, 50ms);
  Heard heard;
  ASSERT_TRUE(hear(feed, heard, [&] { return heard.connected && heard.answers.count(IdA); }));
  ASSERT_TRUE(server.stop());
  ASSERT_TRUE(hear(feed, heard, [&] { return !heard.connected; }));
  EXPECT_FALSE(heard.reason.empty());
  ASSERT_TRUE(server.restart());
  auto again = results::openStore(target, results::OpenMode::ReadWrite);
  again->beginRun(begun(IdB, "Борис").header);
  again->addAnswer(IdA, {1, 1, 1, "", 100, true});
  ASSERT_TRUE(hear(feed, heard, [&] { return heard.connected && heard.answers.count(IdB) && heard.answers[IdA] == 1; }));
}

}  // namespace
