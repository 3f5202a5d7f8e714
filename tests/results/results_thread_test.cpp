// The results threads at the edges of the system: a writer thread the
// system will not give is a store failure like any other, and the run is
// kept whole in the spool by the caller's own thread.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "results/spool.h"
#include "results/store_writer.h"
#include "store_fixture.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using namespace results_test;

const std::string Id = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";

TEST(ResultsThreads, AWriterThreadThatCannotStartIsAStoreFailureAndTheRunIsKept) {
  StoreDir s;
  ASSERT_TRUE(test_support::handOver(s.dir.root().c_str()));
  const fs::path spool = s.dir.path("spool"), said = s.dir.path("said");
  const results::RunRecord run = sampleRun(Id);
  // No new task for an unprivileged user: the thread cannot be had. Root is
  // not held to the limit, hence the child without root.
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return false;
    results::StoreWriter writer(s.db, run.header, spool);
    for (const auto& a : run.answers) writer.addAnswer(a);
    writer.endRun(*run.end);
    const auto reason = writer.finish();
    std::ofstream(said) << reason.value_or("none") << (writer.keptLocally() ? " (kept)" : " (not kept)");
    return true;
  }));
  std::ifstream in(said);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "не удаётся запустить поток записи: Resource temporarily unavailable (kept)");
  std::ifstream file(spool / (Id + ".run"));
  const auto kept = results::parseSpoolText({std::istreambuf_iterator<char>(file), {}});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->run, run);
  EXPECT_FALSE(fs::exists(s.db));
}

}  // namespace
