// tstbib check on the largest libraries that matter: 100 tests of 350
// questions, five named scales with ranges, in several shapes: ten answers
// branching forward and looping back with small points (totals stay low) or
// large ones (totals wrap, every set fills up); mostly in order with short
// loops back; chains with no branch; wide loops; the largest points.
// Marks: at most 60 x the baseline, in the same run: the program's own scan
// of the library and build of every test (what any check must do at the
// least); and at most 256 MB of peak resident memory beyond the start.
// Counters: check_ms, baseline_ms, their ratio, the warnings, how many of
// them carry an example path, and the check's extra peak memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "bench_util.h"
#include "checker.h"
#include "library/library_bytes.h"
#include "library/library_reader.h"
#include "library/library_scan.h"
#include "library/test_load.h"

namespace {

using library::testing::Bytes;

constexpr double MostExtraMb = 256;  // the check's peak beyond its start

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

// Other shapes a real test has: how many answers, their points, and where
// they lead (per mille: to the next question, back a few, back anywhere).
struct Shape {
  int fewestAnswers, mostAnswers;
  int leastPoints, mostPoints;
  int toNext, backShort, backAnywhere;  // the rest jump forward up to 20
  int rangeStep = 50;                    // 20 ranges, each a little wider than this
};

Bytes shapedTest(std::mt19937& rng, const Shape& shape) {
  Bytes body;
  body.title("Bench");
  for (int s = 1; s <= 5; ++s) {
    body.scale(s).scaleName("Scale " + std::to_string(s));
    for (int r = 0; r < 20; ++r) body.range(r * shape.rangeStep, r * shape.rangeStep + shape.rangeStep + 10).rangeText("range text");
  }
  const auto pick = [&](int low, int high) { return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1)); };
  for (int q = 1; q <= 350; ++q) {
    const int answers = pick(shape.fewestAnswers, shape.mostAnswers);
    body.byte(1).byte(answers);
    for (int a = 0; a < answers; ++a) body.shortString("A").byte('0' + a);
    body.byte(4).byte(answers);
    for (int a = 0; a < answers; ++a) body.byte(pick(shape.leastPoints, shape.mostPoints)).byte(pick(1, 5));
    body.byte(12).byte(answers);
    for (int a = 0; a < answers; ++a) {
      const int roll = pick(0, 999);
      int next = q + 1 + pick(1, 20);
      if (roll < shape.toNext) next = q + 1;
      else if (roll < shape.toNext + shape.backShort) next = q - pick(1, 5);
      else if (roll < shape.toNext + shape.backShort + shape.backAnywhere) next = pick(1, q);
      body.word(std::clamp(next, 1, 351));
    }
    body.question("Question text");
  }
  return body.endMark();
}

Bytes shapedLibrary(const Shape& shape) {
  std::mt19937 rng(11);
  Bytes lib;
  for (int t = 0; t < 100; ++t) lib.entry(shapedTest(rng, shape));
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

// The peak resident size since the last reset, in MB (VmHWM, reset through
// clear_refs), so each check's own peak is measured.
double peakResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
double residentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

void check(benchmark::State& state, const Bytes& lib) {
  std::size_t warnings = 0, examples = 0;
  std::vector<double> checks, baselines;
  double extraMb = 0;
  for (auto _ : state) {
    const double before = residentMb();
    resetPeakResident();
    checks.push_back(bench::timeMicros([&] {
      const auto report = tstbib::checkLibrary(lib.bytes(), "bench.bib", {});
      warnings = report.warnings.size();
      examples = 0;
      for (const auto& w : report.warnings) examples += w.text.find("e.g.") != std::string::npos;
    }));
    extraMb = std::max(extraMb, peakResidentMb() - before);
    baselines.push_back(bench::timeMicros([&] { scanAndBuild(lib.bytes()); }));
  }
  const double checkMs = bench::median(checks) / 1000, baselineMs = bench::median(baselines) / 1000;
  state.counters["check_ms"] = checkMs;
  state.counters["baseline_ms"] = baselineMs;
  state.counters["ratio"] = checkMs / baselineMs;
  state.counters["warnings"] = static_cast<double>(warnings);
  state.counters["examples"] = static_cast<double>(examples);
  state.counters["extra_peak_mb"] = extraMb;
  // The exact analysis follows, per scale, every total a question can reach
  // through every part of the branch graph: a fixed multiple of reading the
  // tests, whatever the machine.
  // Memory: the searches are bounded, so what the check holds beyond the
  // library does not grow with the shape of its tests.
  state.SetLabel(bench::markText("ratio", checkMs / baselineMs, 60) + bench::markText("extra_peak_mb", extraMb, MostExtraMb));
}

void BM_CheckSmallPoints(benchmark::State& state) { check(state, library(3)); }
void BM_CheckLargePointsWrapping(benchmark::State& state) { check(state, library(255)); }
// Long, mostly in order, a few short loops back.
void BM_CheckMostlyLinearShortLoops(benchmark::State& state) { check(state, shapedLibrary({2, 4, 0, 5, 900, 20, 0})); }
// The same with ranges up to 60,000: the smallest totals of the lines lie
// far beyond one pass through the questions.
void BM_CheckMostlyLinearHighRanges(benchmark::State& state) {
  check(state, shapedLibrary({2, 4, 0, 5, 900, 20, 0, 3000}));
}
// Long chains with no branch: every answer leads to the next question.
void BM_CheckChainsNoBranch(benchmark::State& state) { check(state, shapedLibrary({2, 4, 0, 5, 1000, 0, 0})); }
// Wide loops: now and then back to any question before.
void BM_CheckWideLoops(benchmark::State& state) { check(state, shapedLibrary({2, 4, 0, 5, 900, 0, 20})); }
// The largest points, mostly in order with short loops back.
void BM_CheckLargestPoints(benchmark::State& state) { check(state, shapedLibrary({2, 10, 200, 255, 900, 20, 0})); }

BENCHMARK(BM_CheckSmallPoints)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckLargePointsWrapping)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckMostlyLinearShortLoops)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckMostlyLinearHighRanges)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckChainsNoBranch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckWideLoops)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckLargestPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
