// tstres watch's refresh over a store of 1,000,000 runs, 30 of them in
// progress today: the first read of the class (today's runs), a refresh
// after each of the 30 answered once, and a refresh with nothing new; beside
// a full `tstres list` of the same store (every run read). Counters: the
// time of each, and the runs each read. Mark: a refresh reads only the runs
// that changed (30, then 0) in well under the list's time.
// The store is built once under /dev/shm (TST_WATCH_BENCH_RUNS runs,
// default 1,000,000; about a minute) and kept for the next run of the bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "bench_util.h"
#include "cli.h"
#include "results/store.h"

namespace {

constexpr int InProgress = 30;
constexpr std::int64_t TodayCs = 179817840000;  // 2026-12-25 09:00 +03:00, the lesson

int runCount() {
  const char* n = std::getenv("TST_WATCH_BENCH_RUNS");
  return n ? std::atoi(n) : 1000000;
}

std::string idOf(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
  return id;
}

// An old run (a year of lessons before today), ended, of three answers.
results::RunRecord oldRun(int i) {
  results::RunRecord r;
  const std::int64_t start = TodayCs - (1 + i % 365) * 8640000LL - i % 1000 * 100;
  r.header = {idOf(i), {start, 180}, "Студент " + std::to_string(i % 500), "student" + std::to_string(i % 25),
              "class1", "", "1.0", "/srv/tst/tst.bib", std::string(64, 'c'), 1 + i % 12, "Тест " + std::to_string(1 + i % 12),
              false, 0, 900};
  for (int q = 1; q <= 3; ++q) r.answers.push_back({q, q, 1, "Да", q * 1500LL, true});
  r.end = results::RunEnd{{start + 5000, 180}, results::Ending::End, {}, {}, {}};
  return r;
}

std::string storePath() {
  return "/dev/shm/watch_bench_" + std::to_string(runCount()) + ".db";
}

// The store, built once; the 30 runs of today's class begun afresh each time.
void prepare() {
  const std::string db = storePath();
  if (!std::filesystem::exists(db)) {
    const std::string part = db + ".part";
    std::filesystem::remove(part);
    auto store = results::openStore(part, results::OpenMode::ReadWrite);
    std::vector<results::RunRecord> batch;
    for (int i = 0; i < runCount(); ++i) {
      batch.push_back(oldRun(i));
      if (batch.size() == 10000) {
        store->insertRuns(batch);
        batch.clear();
      }
    }
    store->insertRuns(batch);
    store.reset();
    std::filesystem::rename(part, db);
  }
}

void watchRefresh(benchmark::State& state) {
  prepare();
  const std::string db = storePath();
  auto writer = results::openStore(db, results::OpenMode::ReadWrite);
  // A lesson of its own each time the bench runs on the kept store.
  const int lesson = static_cast<int>(std::time(nullptr) % 100000);
  std::vector<std::string> ids;
  for (int k = 0; k < InProgress; ++k) {
    results::RunRecord r = oldRun(0);
    r.header.runId = idOf(100000000 + lesson * 100 + k);
    r.header.startedAt = {TodayCs + lesson * 10000LL + k * 100, 180};
    r.header.respondent = "Ученик " + std::to_string(k);
    writer->beginRun(r.header);
    ids.push_back(r.header.runId);
  }
  results::RunFilter today;
  today.since = results::Timestamp{TodayCs + lesson * 10000LL, 180};
  double firstMs = 0, refreshMs = 0, idleMs = 0, listMs = 0;
  long firstRuns = 0, refreshRuns = 0, idleRuns = 0, listRuns = 0;
  for (auto _ : state) {
    auto reader = results::openStore(db, results::OpenMode::ReadOnly);
    const auto noBad = [](const results::BadRun&) {};
    results::ChangeMark mark;
    firstRuns = refreshRuns = idleRuns = 0;
    firstMs = bench::timeMicros([&] {
      mark = reader->forEachChangedRun(today, mark, [&](const results::RunRecord&) { ++firstRuns; }, noBad);
    }) / 1000.0;
    for (std::size_t k = 0; k < ids.size(); ++k)
      writer->addAnswer(ids[k], {static_cast<int>(state.iterations()) + 1, 1, 1, "", 100, true});
    refreshMs = bench::timeMicros([&] {
      mark = reader->forEachChangedRun(today, mark, [&](const results::RunRecord&) { ++refreshRuns; }, noBad);
    }) / 1000.0;
    idleMs = bench::timeMicros([&] {
      mark = reader->forEachChangedRun(today, mark, [&](const results::RunRecord&) { ++idleRuns; }, noBad);
    }) / 1000.0;
    std::ostringstream out, err;
    listMs = bench::timeMicros([&] {
      if (tstres::runTool({"list", db}, out, err) != 0) throw std::runtime_error(err.str());
    }) / 1000.0;
    const std::string listed = out.str();
    listRuns = static_cast<long>(std::count(listed.begin(), listed.end(), '\n'));
  }
  state.counters["first_ms"] = firstMs;
  state.counters["first_runs"] = static_cast<double>(firstRuns);
  state.counters["refresh_ms"] = refreshMs;
  state.counters["refresh_runs"] = static_cast<double>(refreshRuns);
  state.counters["idle_ms"] = idleMs;
  state.counters["idle_runs"] = static_cast<double>(idleRuns);
  state.counters["list_ms"] = listMs;
  state.counters["list_runs"] = static_cast<double>(listRuns);
}

BENCHMARK(watchRefresh)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
