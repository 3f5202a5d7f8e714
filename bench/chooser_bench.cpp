// Directories of 1,000, 10,000 and 100,000 files listed, sorted and shown by
// the file chooser's listing (then closed with Esc) on the headless backend,
// beside a plain listing of the same directory that sorts too
// (directory_iterator, stat of every entry, the names sorted) in the same run.
// "extra_bytes" is the most heap the listing held at once beyond what was in
// use when it began (every allocation of the process is counted); the
// baseline's own figure is beside it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench_util.h"
#include "kit/headless/headless_kit.h"
#include "ui/browse_state.h"
#include "files/file_system.h"
#include "ui/list_directory.h"

namespace {

std::atomic<std::size_t> liveBytes{0}, peakBytes{0};

void noteAllocation(std::size_t n) {
  const std::size_t now = liveBytes += n;
  std::size_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
}

}  // namespace

// Blocks are counted by the size malloc gave them, at allocation and at free.
// (The pair below is new and delete themselves, over malloc and free.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  noteAllocation(::malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  liveBytes -= ::malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;

struct BigDirectory {
  fs::path path = fs::temp_directory_path() / ("tst-bench-dir-" + std::to_string(::getpid()));
  explicit BigDirectory(int n) {
    fs::create_directories(path);
    for (long i = 0; i < n; ++i) {
      // Names in no sorted order, as a file system hands them out.
      std::ofstream(path / ("t" + std::to_string((i * 7919) % n) + ".bib")) << "x";
    }
  }
  ~BigDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// What any listing of the directory in an order must do: read it, stat every
// entry, sort the names.
std::size_t plainListing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names.size();
}

// Arg: the number of files.
void ListLargeDirectory(benchmark::State& state) {
  BigDirectory dir(static_cast<int>(state.range(0)));
  const files::RealFileSystem files;
  std::vector<double> listings, plain;
  std::size_t extra = 0, plainExtra = 0;
  int shownRows = 0;
  for (auto _ : state) {
    kit::headless::HeadlessKit hk;
    hk.memory.largest = hk.memory.free = std::size_t{1} << 30;
    hk.backend.keys("Esc");
    ui::BrowseState browse{dir.path.string(), dir.path.string()};
    std::string picked;
    const std::size_t before = liveBytes.load();
    peakBytes = before;
    listings.push_back(bench::timeMicros([&] {
      ui::listDirectory(hk.kit, files, browse, 4, 4, {}, dir.path.string() + "/*.*", picked);
    }));
    extra = peakBytes.load() - before;
    shownRows = 0;
    for (int y = 5; y < 25; ++y) shownRows += hk.backend.row(y).find(".bib") != std::string::npos;
    const std::size_t start = liveBytes.load();
    peakBytes = start;
    plain.push_back(bench::timeMicros([&] { benchmark::DoNotOptimize(plainListing(dir.path)); }));
    plainExtra = peakBytes.load() - start;
  }
  const double l = bench::median(listings), p = bench::median(plain);
  state.counters["listing_us"] = l;
  state.counters["plain_sorted_us"] = p;
  state.counters["listing/plain"] = l / p;
  state.counters["extra_bytes"] = static_cast<double>(extra);
  state.counters["plain_extra_bytes"] = static_cast<double>(plainExtra);
  state.counters["rows_shown"] = shownRows;
  std::string label = std::to_string(state.range(0)) + " files";
  label += bench::markText("listing/plain", l / p, 1.5);
  label += bench::markText("extra_MB", static_cast<double>(extra) / (1024.0 * 1024.0), 2);
  state.SetLabel(label);
}
BENCHMARK(ListLargeDirectory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
