// The store writer when memory runs short on its thread: a test binary of
// its own, since it replaces operator new to refuse large allocations once
// armed (a memory limit that no sanitizer build could run under).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "results/store.h"
#include "results/store_writer.h"
#include "support/temp_directory.h"

namespace {

// 0: every allocation is served.
std::atomic<std::size_t> refusedFrom{0};

}  // namespace

void* operator new(std::size_t size) {
  const std::size_t limit = refusedFrom.load();
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// These are the replacements of the pair: free is their own match here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The run's end is large (a long result line) and there is no memory for a
// second copy of it: the end still reaches the store.
TEST(WriterMemory, TheRunsEndReachesTheStoreWithoutASecondCopyOfIt) {
  const test_support::TempDirectory dir("wmem");
  ASSERT_TRUE(dir.ok());
  results::RunHeader header{"0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d", {179817870327, 180}, "Иванова", "ivanova",
                            "class-1", "/dev/pts/3", "1.0", "/srv/tst.bib", std::string(64, 'a'), 2, "Тест", false,
                            0, 0};
  results::RunEnd end{{179817870327 + 500, 180}, results::Ending::End, {{1, "Шкала", 3}}, {},
                      {std::string(4 << 20, 'x')}};
  std::optional<std::string> reason;
  {
    results::StoreWriter writer(dir.path("r.db"), header, dir.path("spool"));
    refusedFrom = 2 << 20;
    writer.endRun(std::move(end));
    reason = writer.finish();
    refusedFrom = 0;
  }
  EXPECT_EQ(reason, std::nullopt);
  const auto run = results::openStore(dir.path("r.db"), results::OpenMode::ReadOnly)->loadRun(header.runId);
  ASSERT_TRUE(run && run->end);
  ASSERT_EQ(run->end->resultLines.size(), 1u);
  EXPECT_EQ(run->end->resultLines[0].size(), std::size_t{4 << 20});
}

}  // namespace
