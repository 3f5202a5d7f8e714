// tstres export of a store of 100,000 runs, as CSV and as JSON Lines, to a
// file, for runs of 10 answers (the sample library's tests) and of 30 (a long
// classroom test). Mark: under 2 s. Baselines, in the same run: the store's own
// read of every run (forEachRun, nothing formatted) and the formatting of the
// same runs from memory (nothing read).
// Counters: csv_ms, jsonl_ms, read_ms, format_csv_ms, format_jsonl_ms, and
// the exports' sizes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench_util.h"
#include "cli.h"
#include "csv_format.h"
#include "jsonl_format.h"
#include "results/store.h"

namespace {

constexpr int runCount = 100000;

// A run of the given answers, five named totals, three ranges, eight lines.
results::RunRecord run(int i, int answers) {
  results::RunRecord r;
  char id[40];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
  const std::int64_t start = (1798178703LL + i * 37LL) * 100;
  r.header = {id, {start, 180}, "Студент " + std::to_string(i % 500), "student" + std::to_string(i % 25),
              "class1", "/dev/pts/" + std::to_string(i % 25), "1.0", "/srv/tst/tst.bib", std::string(64, 'c'),
              1 + i % 12, "Тест " + std::to_string(1 + i % 12) + ": \"Утро\", вечер", false, 0, 900};
  for (int q = 1; q <= answers; ++q) r.answers.push_back({q, q, 1 + (q + i) % 4, "Ответ", q * 1234LL, true});
  results::RunEnd end;
  end.endedAt = {start + answers * 1234LL + 500, 180};
  for (int s = 1; s <= 5; ++s) end.totals.push_back({s, "Шкала " + std::to_string(s), (i + s) % 60});
  for (int s = 1; s <= 3; ++s) end.ranges.push_back({s, 2, 10, 40, "Средний уровень; \"норма\""});
  for (int l = 0; l < 8; ++l) end.resultLines.push_back("  Строка результата номер " + std::to_string(l) + "  ");
  r.end = end;
  return r;
}

struct Scratch {
  // In memory: building the store commits 100,000 transactions, each synced.
  std::filesystem::path dir = std::filesystem::path("/dev/shm") / ("export_bench_" + std::to_string(::getpid()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

double exportMs(const std::string& db, const std::string& format, const std::string& file) {
  std::ostringstream out, err;
  const double micros = bench::timeMicros([&] {
    if (tstres::runTool({"export", db, "--format", format, "-o", file}, out, err) != 0) {
      throw std::runtime_error(err.str());
    }
  });
  return micros / 1000.0;
}

template <typename F>
double formatMs(const std::vector<results::RunRecord>& runs, F&& format) {
  std::ostringstream out;
  const double micros = bench::timeMicros([&] {
    for (const results::RunRecord& r : runs) format(out, r);
  });
  benchmark::DoNotOptimize(out.str().size());
  return micros / 1000.0;
}

void exportStore(benchmark::State& state) {
  const Scratch scratch;
  const std::string db = scratch.path("r.db");
  std::vector<results::RunRecord> runs;
  runs.reserve(runCount);
  for (int i = 0; i < runCount; ++i) runs.push_back(run(i, static_cast<int>(state.range(0))));
  {
    const auto store = results::openStore(db, results::OpenMode::ReadWrite);
    for (const results::RunRecord& r : runs) store->insertRun(r);
  }
  std::vector<double> csv, jsonl, read, formatCsv, formatJsonl;
  for (auto _ : state) {
    csv.push_back(exportMs(db, "csv", scratch.path("out.csv")));
    jsonl.push_back(exportMs(db, "jsonl", scratch.path("out.jsonl")));
    read.push_back(bench::timeMicros([&] {
                     std::size_t seen = 0;
                     const auto store = results::openStore(db, results::OpenMode::ReadOnly);
                     store->forEachRun({}, [&](const results::RunRecord&) { ++seen; });
                     if (seen != runs.size()) throw std::runtime_error("the store lost runs");
                   }) /
                   1000.0);
    const auto style = tstres::plainCsv();
    formatCsv.push_back(formatMs(runs, [&](std::ostream& o, const results::RunRecord& r) {
      tstres::writeCsvRow(o, r, style);
    }));
    formatJsonl.push_back(formatMs(runs, [](std::ostream& o, const results::RunRecord& r) {
      o << tstres::runJson(r).dump() << '\n';
    }));
  }
  state.counters["csv_ms"] = bench::median(csv);
  state.counters["jsonl_ms"] = bench::median(jsonl);
  state.counters["read_ms"] = bench::median(read);
  state.counters["format_csv_ms"] = bench::median(formatCsv);
  state.counters["format_jsonl_ms"] = bench::median(formatJsonl);
  state.counters["csv_mb"] = static_cast<double>(std::filesystem::file_size(scratch.path("out.csv"))) / 1e6;
  state.counters["jsonl_mb"] = static_cast<double>(std::filesystem::file_size(scratch.path("out.jsonl"))) / 1e6;
}

BENCHMARK(exportStore)->ArgName("answers")->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
