// tstres report of a store of 100,000 known runs of the sample library, to
// a file. Mark: under 5 s. Baselines, in the same run: the store's own read
// of every run (forEachRun, nothing computed), the figures of the same runs
// from memory, and the page written from those figures.
// Counters: report_ms, read_ms, figures_ms, page_ms, and the page's size.
// TST_REPORT_BENCH_KEEP=FILE keeps the page (to open it in a browser).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "bench_util.h"
#include "cli.h"
#include "known_runs.h"
#include "report_figures.h"
#include "report_html.h"
#include "results/store.h"

namespace {

constexpr int runCount = 100000;

struct Scratch {
  // In memory: building the store commits 100,000 transactions.
  std::filesystem::path dir = std::filesystem::path("/dev/shm") / ("report_bench_" + std::to_string(::getpid()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

void reportStore(benchmark::State& state) {
  const Scratch scratch;
  const std::string db = scratch.path("r.db"), page = scratch.path("report.html");
  const auto runs = knownruns::makeRuns(knownruns::readLibrary(TST_SAMPLE_LIBRARY), runCount, 11);
  {
    const auto store = results::openStore(db, results::OpenMode::ReadWrite);
    for (const results::RunRecord& r : runs) store->insertRun(r);
  }
  std::vector<double> report, read, figures, html;
  for (auto _ : state) {
    report.push_back(bench::timeMicros([&] {
                       std::ostringstream out, err;
                       if (tstres::runTool({"report", db, "-o", page}, out, err) != 0) {
                         throw std::runtime_error(err.str());
                       }
                     }) /
                     1000.0);
    read.push_back(bench::timeMicros([&] {
                     std::size_t seen = 0;
                     const auto store = results::openStore(db, results::OpenMode::ReadOnly);
                     store->forEachRun({}, [&](const results::RunRecord&) { ++seen; });
                     if (seen != runs.size()) throw std::runtime_error("the store lost runs");
                   }) /
                   1000.0);
    std::vector<tstres::report::TestFigures> tests;
    auto builder = std::make_unique<tstres::report::FigureBuilder>();
    figures.push_back(bench::timeMicros([&] {
                        for (const auto& r : runs) builder->add(r);
                        tests = builder->finish();
                      }) /
                      1000.0);
    html.push_back(bench::timeMicros([&] {
                     std::ostringstream out;
                     tstres::report::writePage(out, tests, builder->runList(), {}, {db, "", "", {}});
                     benchmark::DoNotOptimize(out.str().size());
                   }) /
                   1000.0);
  }
  state.counters["report_ms"] = bench::median(report);
  state.counters["read_ms"] = bench::median(read);
  state.counters["figures_ms"] = bench::median(figures);
  state.counters["page_ms"] = bench::median(html);
  state.counters["page_mb"] = static_cast<double>(std::filesystem::file_size(page)) / 1e6;
  if (const char* keep = std::getenv("TST_REPORT_BENCH_KEEP")) {
    std::filesystem::copy_file(page, keep, std::filesystem::copy_options::overwrite_existing);
  }
}

BENCHMARK(reportStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
