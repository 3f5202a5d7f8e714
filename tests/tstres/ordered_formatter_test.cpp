// Runs formatted on worker threads come out in the order they went in, and
// a failure on a worker reaches the caller.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "ordered_formatter.h"

namespace tstres {
namespace {

results::RunRecord numbered(int i) {
  results::RunRecord r;
  r.header.runId = std::to_string(i);
  return r;
}

TEST(OrderedFormatter, ManyBatchesComeOutInTheOrderGiven) {
  std::ostringstream out;
  std::string expected;
  {
    OrderedFormatter f(out, [](std::string& t, const results::RunRecord& r) { t += r.header.runId + "\n"; });
    for (int i = 0; i < 5000; ++i) {
      f.add(numbered(i));
      expected += std::to_string(i) + "\n";
    }
    f.finish();
  }
  EXPECT_EQ(out.str(), expected);
}

TEST(OrderedFormatter, AWorkersFailureReachesTheCallerAndItsTextIsNotWritten) {
  std::ostringstream out;
  OrderedFormatter f(out, [](std::string& t, const results::RunRecord& r) {
    if (r.header.runId == "3000") throw std::runtime_error("cannot format run 3000");
    t += r.header.runId + "\n";
  });
  EXPECT_THROW(
      {
        for (int i = 0; i < 4000; ++i) f.add(numbered(i));
        f.finish();
      },
      std::runtime_error);
  EXPECT_EQ(out.str().find("3000\n"), std::string::npos);
  EXPECT_TRUE(out.str().starts_with("0\n1\n2\n"));
}

// A batch's task is let go once it is written: before, each task held the
// one before it, so every batch (its runs, its copy of the format) lived to
// the end and an export's memory grew with the store. The format's copies
// are counted through a token each copy shares.
TEST(OrderedFormatter, WrittenBatchesAreLetGoSoMemoryDoesNotGrowWithTheRuns) {
  std::ostringstream out;
  const auto token = std::make_shared<int>(0);
  std::vector<long> copiesAlive;
  {
    OrderedFormatter f(out, [token](std::string& t, const results::RunRecord& r) { t += r.header.runId; });
    for (int i = 0; i < 256 * 40; ++i) {
      f.add(numbered(i));
      if (i % 64 == 63) copiesAlive.push_back(token.use_count());
    }
    f.finish();
  }
  // The test's own, the formatter's, and one per batch in flight (three).
  for (const long alive : copiesAlive) EXPECT_LE(alive, 5);
  EXPECT_EQ(token.use_count(), 1);
}

// The same few workers format every batch: a thread started for each batch
// left its stack and allocation arena behind, and an export's memory grew
// with the runs (2.6 times CSV's at a million runs on the server). Threads
// are told apart by the kernel's ids, which are not handed out again soon.
TEST(OrderedFormatter, AFewWorkersFormatEveryBatch) {
  std::ostringstream out;
  std::mutex mutex;
  std::set<pid_t> threads;
  {
    OrderedFormatter f(out, [&](std::string& t, const results::RunRecord& r) {
      const std::lock_guard lock(mutex);
      threads.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
      t += r.header.runId;
    });
    for (int i = 0; i < 5000; ++i) f.add(numbered(i));
    f.finish();
  }
  EXPECT_LE(threads.size(), 3u);
}

}  // namespace
}  // namespace tstres
