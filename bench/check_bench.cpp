// tstbib check on the largest library that matters: 100 tests of 350
// questions with ten answers each, branching forward and looping back, five
// named scales with ranges. Two kinds: small points (totals stay low) and
// large points in loops (totals wrap, every set fills up). Mark: under 1 s.
// Baseline, in the same run: the program's own scan of the library and build
// of every test (what any check must do at the least).
// Counters: check_ms, baseline_ms, their ratio, the warnings and how many
// of them carry an example path.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_util.h"
#include "checker.h"
#include "library/library_bytes.h"
#include "library/library_reader.h"
#include "library/library_scan.h"
#include "library/test_load.h"

namespace {

using library::testing::Bytes;

Bytes test(std::mt19937& rng, int maxPoints) {
  Bytes body;
  body.title("Bench");
  for (int s = 1; s <= 5; ++s) {
    body.scale(s).scaleName("Scale " + std::to_string(s));
    for (int r = 0; r < 20; ++r) body.range(r * 50, r * 50 + 60).rangeText("range text");
  }
  for (int q = 1; q <= 350; ++q) {
    body.byte(1).byte(10);
    for (int a = 0; a < 10; ++a) body.shortString("A").byte('0' + a);
    body.byte(4).byte(10);
    for (int a = 0; a < 10; ++a) body.byte(static_cast<int>(rng() % (maxPoints + 1))).byte(1 + static_cast<int>(rng() % 5));
    body.byte(12).byte(10);
    for (int a = 0; a < 10; ++a) {
      const int jump = static_cast<int>(rng() % 20);
      // Mostly forward; now and then back, which makes loops.
      int next = rng() % 8 == 0 ? q - jump : q + 1 + jump;
      if (next < 1) next = 1;
      if (next > 350) next = 351;
      body.word(next);
    }
    body.question("Question text");
  }
  return body.endMark();
}

Bytes library(int maxPoints) {
  std::mt19937 rng(7);
  Bytes lib;
  for (int t = 0; t < 100; ++t) lib.entry(test(rng, maxPoints));
  return lib;
}

class Quiet : public kit::Console {
 public:
  void write(std::string_view) override {}
};

// The program's scan of the library and the build of each of its tests.
void scanAndBuild(const std::vector<kit::Byte>& file) {
  library::MemoryLibraryReader reader(file);
  auto table = std::make_unique<library::LibraryTable>();
  Quiet quiet;
  library::scanLibrary(reader, "bench.bib", *table, quiet);
  auto test = std::make_unique<library::TestStructure>();
  const auto open = [&](const files::DiskPath&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(file);
  };
  for (std::size_t k = 1; k <= table->count; ++k) library::loadTest(*table, k, *test, quiet, open);
}

void check(benchmark::State& state, int maxPoints) {
  const Bytes lib = library(maxPoints);
  std::size_t warnings = 0, examples = 0;
  std::vector<double> checks, baselines;
  for (auto _ : state) {
    checks.push_back(bench::timeMicros([&] {
      const auto report = tstbib::checkLibrary(lib.bytes(), "bench.bib", {});
      warnings = report.warnings.size();
      examples = 0;
      for (const auto& w : report.warnings) examples += w.text.find("e.g.") != std::string::npos;
    }));
    baselines.push_back(bench::timeMicros([&] { scanAndBuild(lib.bytes()); }));
  }
  const double checkMs = bench::median(checks) / 1000, baselineMs = bench::median(baselines) / 1000;
  state.counters["check_ms"] = checkMs;
  state.counters["baseline_ms"] = baselineMs;
  state.counters["ratio"] = checkMs / baselineMs;
  state.counters["warnings"] = static_cast<double>(warnings);
  state.counters["examples"] = static_cast<double>(examples);
  // The exact analysis follows, per scale, every total a question can reach
  // through every part of the branch graph: a fixed multiple of reading the
  // tests, whatever the machine.
  state.SetLabel(bench::markText("ratio", checkMs / baselineMs, 60));
}

void BM_CheckSmallPoints(benchmark::State& state) { check(state, 3); }
void BM_CheckLargePointsWrapping(benchmark::State& state) { check(state, 255); }

BENCHMARK(BM_CheckSmallPoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckLargePointsWrapping)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
