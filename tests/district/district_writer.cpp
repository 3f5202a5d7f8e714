// One simulated terminal server of the district test (scripts/district-test):
// WRITERS take-mode writers at once, each recording RUNS runs through the
// program's own writer (StoreWriter, with a spool), then sending its spool
// until it is empty or DEADLINE_S passes. Prints one line of figures:
//   runs R kept K p50_ms X p99_ms Y spool_sent S spool_left L
//   district_writer TARGET WRITERS RUNS SPOOL_DIR DEADLINE_S
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "results/run_identity.h"
#include "results/spool.h"
#include "results/store_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

results::RunRecord runOf(int writer, int n) {
  results::RunRecord r;
  r.header = {results::newRunId(), {179817870327 + n, 180}, "Ученик " + std::to_string(writer), "student",
              "district", "/dev/pts/1", "1.0", "/srv/tst.bib", std::string(64, 'a'), 1, "Район", false, 0, 0};
  for (int a = 1; a <= 10; ++a) r.answers.push_back({a, a, 1 + a % 3, "Да", a * 300, true});
  results::RunEnd end{{179817870327 + n + 3000, 180}, results::Ending::End, {}, {}, {}};
  for (int s = 1; s <= 5; ++s) end.totals.push_back({s, "Шкала", s});
  end.resultLines = {"Итог: 5"};
  r.end = end;
  return r;
}

std::size_t spooled(const std::filesystem::path& dir) {
  std::error_code ec;
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) n += e.path().extension() == ".run";
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: district_writer TARGET WRITERS RUNS SPOOL_DIR DEADLINE_S\n");
    return 2;
  }
  const std::string target = argv[1];
  const int writers = std::atoi(argv[2]), runs = std::atoi(argv[3]);
  const std::filesystem::path spool = argv[4];
  const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[5]));
  std::mutex m;
  std::vector<double> endMs;
  int kept = 0;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      for (int n = 0; n < runs; ++n) {
        const results::RunRecord run = runOf(w, n);
        results::StoreWriter writer(target, run.header, spool);
        for (const auto& a : run.answers) {
          writer.addAnswer(a);
          std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a quick class's pace
        }
        writer.endRun(*run.end);
        const auto t0 = Clock::now();
        const bool failed = writer.finish().has_value();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const std::lock_guard lock(m);
        endMs.push_back(ms);
        kept += failed;
      }
    });
  for (auto& t : threads) t.join();
  int sent = 0;
  while (spooled(spool) > 0 && Clock::now() < deadline) {
    const results::FlushReport r = results::flushSpool(spool, std::nullopt);
    sent += r.sent + r.already;
    if (spooled(spool) > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  std::sort(endMs.begin(), endMs.end());
  const auto at = [&](double q) { return endMs.empty() ? 0.0 : endMs[static_cast<std::size_t>(q * (endMs.size() - 1))]; };
  std::printf("runs %zu kept %d p50_ms %.0f p99_ms %.0f spool_sent %d spool_left %zu\n", endMs.size(), kept, at(0.5),
              at(0.99), sent, spooled(spool));
  return spooled(spool) == 0 ? 0 : 1;
}
