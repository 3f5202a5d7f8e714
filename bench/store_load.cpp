// Many writers at once into one results store: N processes (50 by default)
// each record R runs (the start, ten answers, the end) as the program does,
// released together. Reports the median and 99th percentile of the time to
// record a run's end, and checks that every run landed whole.
//
//   store_load TARGET [WRITERS [RUNS [PAUSE_MS]]]   TARGET: an SQLite file or a server
//
// PAUSE_MS (100) passes between a run's events, a quick class's pace: fifty
// writers flat out (no pause) are a stress no class makes, and past SQLite's
// busy timeout (see docs/performance.md).
//
// For a server, TARGET names the writer's login; the check reads with
// TST_LOAD_READER (a target with the right to read), else TARGET.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "results/run_identity.h"
#include "results/store.h"

namespace {

// This invocation's runs, told from those of earlier ones in the same store.
std::string title() { return "Нагрузка " + std::to_string(::getppid()); }

results::RunRecord runOf(int writer, int n) {
  results::RunRecord r;
  r.header = {results::newRunId(), {179817870327 + n, 180}, "Ученик " + std::to_string(writer), "student",
              "class-1", "/dev/pts/1", "1.0", "/srv/tst.bib", std::string(64, 'a'), 1, title(), false, 0, 0};
  for (int a = 1; a <= 10; ++a) r.answers.push_back({a, a, 1 + a % 3, "Да", a * 300, true});
  results::RunEnd end{{179817870327 + n + 3000, 180}, results::Ending::End, {}, {}, {}};
  for (int s = 1; s <= 5; ++s) end.totals.push_back({s, "Шкала", s});
  end.ranges = {{1, 1, 0, 10, "Текст диапазона"}};
  end.resultLines = {"ВНИМАНИЕ! РЕЗУЛЬТАТ!", "", "Текст диапазона"};
  r.end = end;
  return r;
}

// One writer: its runs, each end's time in microseconds written to fd.
int writer(const std::string& target, int id, int runs, int pauseMs, int release, int out) {
  const auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); };
  char go = 0;
  if (::read(release, &go, 1) < 0) return 1;
  try {
    auto store = results::openStore(target, results::OpenMode::ReadWrite);
    for (int i = 0; i < runs; ++i) {
      const results::RunRecord r = runOf(id, i);
      store->beginRun(r.header);
      for (const auto& a : r.answers) {
        pause();
        store->addAnswer(r.header.runId, a);
      }
      pause();
      const auto start = std::chrono::steady_clock::now();
      store->endRun(r.header.runId, *r.end);
      const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - start).count();
      if (::write(out, &us, sizeof us) != sizeof us) return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writer %d: %s\n", id, e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_load TARGET [WRITERS [RUNS [PAUSE_MS]]]\n");
    return 2;
  }
  const std::string target = argv[1];
  const int writers = argc > 2 ? std::atoi(argv[2]) : 50;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  const int pauseMs = argc > 4 ? std::atoi(argv[4]) : 100;
  results::openStore(target, results::OpenMode::ReadWrite);  // the schema, once, before the crowd

  int release[2], times[2];
  if (::pipe(release) != 0 || ::pipe(times) != 0) return 2;
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(release[1]);
      ::close(times[0]);
      ::_exit(writer(target, w, runs, pauseMs, release[0], times[1]));
    }
    children.push_back(pid);
  }
  ::close(release[0]);
  ::close(times[1]);
  ::close(release[1]);  // every writer's read returns at once: go
  std::vector<long long> ends;
  for (long long us = 0; ::read(times[0], &us, sizeof us) == sizeof us;) ends.push_back(us);
  int failed = 0;
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::sort(ends.begin(), ends.end());
  const auto at = [&](double q) { return ends.empty() ? 0 : ends[static_cast<std::size_t>(q * (ends.size() - 1))]; };

  const char* reader = std::getenv("TST_LOAD_READER");
  long long whole = 0;
  results::RunFilter mine;
  mine.testTitle = "Нагрузка " + std::to_string(::getpid());
  results::openStore(reader ? reader : target, results::OpenMode::ReadOnly)
      ->forEachRun(mine, [&](const results::RunRecord& r) {
        whole += r.answers.size() == 10 && r.end && r.end->totals.size() == 5;
      });
  std::printf("%d writers x %d runs, %d ms between events: %zu ends recorded, %lld whole runs in the store, "
              "%d writers failed\n",
              writers, runs, pauseMs, ends.size(), whole, failed);
  std::printf("run end: median %lld us, p99 %lld us, max %lld us\n\n", at(0.5), at(0.99), ends.empty() ? 0 : ends.back());
  return failed == 0 && whole == static_cast<long long>(writers) * runs ? 0 : 1;
}
