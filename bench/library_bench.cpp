// The library scan and the test build, each beside a baseline measured in the
// same run:
//  - the scan of 100 entries of 65,000-byte bodies (6.5 MB) and of 10 million
//    unlisted 3-byte entries (30 MB), against one plain read(2) loop over the
//    same file and, for the tiny entries, against a bare walk of the length
//    fields in memory (what any scan of this format must do at the least);
//  - the build of a body of 65,000 one-byte records and of one of 350
//    questions with the largest texts that fit, its progress line written
//    after every record, on the headless backend and through the terminal
//    backend into a pseudo-terminal, against the same build into a console
//    that drops what it is given.
// Counters: the figures and their ratios; "frames" and "min_gap_ms" tell how
// often the screen reached the display.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "log_screen.h"
#include "kit/cp866.h"
#include "library/library_cursor.h"
#include "library/library_scan.h"
#include "library/test_builder.h"
#include "library/test_image.h"

namespace {

namespace fs = std::filesystem;
using kit::Byte;

fs::path benchDir() {
  const fs::path dir = fs::temp_directory_path() / ("tst-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

void writeFile(const fs::path& path, const std::vector<Byte>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void appendWord(std::vector<Byte>& b, std::size_t w) {
  b.push_back(static_cast<Byte>(w & 0xFF));
  b.push_back(static_cast<Byte>(w >> 8));
}

// 100 entries: a title record and one question filling 65,000 bytes.
std::vector<Byte> largeBodies() {
  std::vector<Byte> b;
  for (int i = 0; i < 100; ++i) {
    appendWord(b, 65000);
    const std::string title = "Тест номер " + std::to_string(i + 1);
    const kit::Text t = kit::cp866::fromUtf8(title);
    b.push_back(9);
    b.push_back(static_cast<Byte>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    const std::size_t text = 65000 - 2 - t.size() - 3;
    b.push_back(3);
    appendWord(b, text);
    b.insert(b.end(), text, 'x');
  }
  return b;
}

// 10 million entries of one body byte that keeps them off the list.
std::vector<Byte> tinyEntries() {
  std::vector<Byte> b;
  b.reserve(30'000'000);
  for (int i = 0; i < 10'000'000; ++i) {
    b.push_back(1);
    b.push_back(0);
    b.push_back(200);
  }
  return b;
}

struct Libraries {
  fs::path dir = benchDir();
  fs::path large = dir / "large.bib";
  fs::path tiny = dir / "tiny.bib";
  std::vector<Byte> tinyBytes = tinyEntries();
  Libraries() {
    writeFile(large, largeBodies());
    writeFile(tiny, tinyBytes);
  }
  ~Libraries() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Libraries& libraries() {
  static Libraries l;
  return l;
}

// Asks the system to drop the file's cached pages, so the next read comes from
// the disk (where it keeps them regardless, the figures equal the warm ones).
void dropCache(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The baseline: the whole file once through read(2) in 64 KB blocks.
std::size_t plainRead(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  static std::vector<char> buf(64 * 1024);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

// The least any scan of this format does: follow the length fields.
std::size_t walkLengths(const std::vector<Byte>& b) {
  std::size_t pos = 0, listed = 0;
  while (pos + 2 < b.size()) {
    const std::size_t length = b[pos] | (b[pos + 1] << 8);
    if (length > 0 && b[pos + 2] <= 100) ++listed;
    pos += 2 + length;
  }
  return listed;
}

// Every byte of the file once, one at a time through the scan's own reader:
// the plain read loop in the program's terms.
std::size_t byteByByte(const fs::path& path) {
  auto reader = library::FileLibraryReader::open(files::DiskPath{path.string()});
  library::LibraryCursor cursor(*reader);
  std::size_t sum = 0;
  for (library::ByteRead r; (r = cursor.readByte()).ok();) sum += r.byte;
  return sum;
}

// The least a scan that reads no body can cost on a file of large bodies: one
// small positional read per entry (the offsets known beforehand).
std::size_t positionalReads(const fs::path& path, std::size_t entrySize) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  char buf[library::LibraryCursor::FirstWindow];
  std::size_t total = 0;
  const auto size = static_cast<std::size_t>(fs::file_size(path));
  for (std::size_t at = 0; at < size; at += entrySize) {
    total += static_cast<std::size_t>(::pread(fd, buf, sizeof buf, static_cast<off_t>(at)));
  }
  ::close(fd);
  return total;
}

using bench::LogScreen;

// Arg 1: every scan and every read starts with the file out of the cache.
void scanBench(benchmark::State& state, const fs::path& path, const std::vector<Byte>* inMemory) {
  const bool cold = state.range(0) == 1;
  std::string label = cold ? "file not cached" : "file cached";
  const kit::Text name = kit::cp866::fromUtf8(path.string());
  LogScreen log;
  std::vector<double> scans, reads, walks, preads, bytewise;
  std::uint64_t bytesRead = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    auto reader = library::FileLibraryReader::open(files::DiskPath{path.string()});
    library::LibraryTable table;
    log.frames.reset();
    if (cold) dropCache(path);
    scans.push_back(bench::timeMicros([&] { library::scanLibrary(*reader, name, table, log.kit.screen); }));
    bytesRead = reader->bytesRead();
    frames = log.frames.frames();
    if (cold) dropCache(path);
    reads.push_back(bench::timeMicros([&] { benchmark::DoNotOptimize(plainRead(path)); }));
    if (cold) dropCache(path);
    if (!inMemory) preads.push_back(bench::timeMicros([&] { benchmark::DoNotOptimize(positionalReads(path, 65002)); }));
    if (cold) dropCache(path);
    bytewise.push_back(bench::timeMicros([&] { benchmark::DoNotOptimize(byteByByte(path)); }));
    if (inMemory) walks.push_back(bench::timeMicros([&] { benchmark::DoNotOptimize(walkLengths(*inMemory)); }));
  }
  const double size = static_cast<double>(fs::file_size(path));
  const double scan = bench::median(scans), read = bench::median(reads);
  state.counters["scan_us"] = scan;
  state.counters["read_us"] = read;
  state.counters["scan/read"] = scan / read;
  state.counters["bytewise_us"] = bench::median(bytewise);
  state.counters["scan/bytewise"] = scan / bench::median(bytewise);
  state.counters["bytes_read"] = static_cast<double>(bytesRead);
  state.counters["bytes_read_%"] = 100.0 * static_cast<double>(bytesRead) / size;
  state.counters["frames"] = static_cast<double>(frames);
  // The floors: the reads at the offsets known beforehand, or for a file of
  // tiny entries the plain read and the bare walk of its length fields.
  if (!inMemory) {
    const double floor = bench::median(preads);
    state.counters["preads_us"] = floor;
    state.counters["scan/preads"] = scan / floor;
    label += bench::markText("scan/preads", scan / floor, 1.5);
  }
  if (inMemory) {
    const double walk = bench::median(walks);
    state.counters["walk_us"] = walk;
    state.counters["scan/walk"] = scan / walk;
    state.counters["scan/(read+walk)"] = scan / (read + walk);
    label += bench::markText("scan/(read+walk)", scan / (read + walk), 2);
  }
  label += bench::markText("bytes_read_%", 100.0 * static_cast<double>(bytesRead) / size, inMemory ? 100 : 1);
  state.SetLabel(label);
}

void ScanLargeBodies(benchmark::State& state) { scanBench(state, libraries().large, nullptr); }
BENCHMARK(ScanLargeBodies)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

void ScanTenMillionTinyEntries(benchmark::State& state) {
  scanBench(state, libraries().tiny, &libraries().tinyBytes);
}
BENCHMARK(ScanTenMillionTinyEntries)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// --- the test build ---------------------------------------------------------------

// 65,000 end marks: one-byte records that change nothing.
std::vector<Byte> oneByteRecords() { return std::vector<Byte>(library::MaxImageLength, 5); }

// A title and 350 questions sharing the rest of the body evenly.
std::vector<Byte> largestQuestions() {
  std::vector<Byte> b{9, 4, 'B', 'i', 'g', '!'};
  const std::size_t each = (library::MaxImageLength - b.size()) / 350 - 3;
  for (int q = 0; q < 350; ++q) {
    b.push_back(3);
    appendWord(b, each);
    b.insert(b.end(), each, static_cast<Byte>('a' + q % 26));
  }
  return b;
}

class NullConsole final : public kit::Console {
 public:
  void write(std::string_view) override {}
};

struct Body {
  const char* name;
  std::vector<Byte> (*make)();
};
const Body Bodies[] = {{"one-byte records", oneByteRecords}, {"350 questions", largestQuestions}};

void report(benchmark::State& state, const std::vector<double>& builds, const std::vector<double>& bare,
            const bench::FrameCounter& frames, double elapsedUs) {
  const double build = bench::median(builds), base = bench::median(bare);
  state.counters["build_us"] = build;
  state.counters["bare_us"] = base;
  state.counters["build/bare"] = build / base;
  // Frames over the whole run: at most one per 16 ms.
  const double allowed = elapsedUs / 16000.0 + 1;
  state.counters["frames"] = static_cast<double>(frames.frames());
  state.counters["frames_allowed"] = allowed;
  state.counters["min_gap_ms"] = frames.shortestGapMs();
  state.SetLabel(std::string(Bodies[state.range(0)].name) + bench::markText("build/bare", build / base, 1.3) +
                 bench::markText("frames/allowed", static_cast<double>(frames.frames()) / allowed, 1));
}

// One build onto `log`, and one onto a console that drops everything.
template <typename Screen>
void buildBench(benchmark::State& state, Screen& screen, bench::FrameCounter& frames) {
  const std::vector<Byte> body = Bodies[state.range(0)].make();
  auto test = std::make_unique<library::TestStructure>();
  library::TestImage image(body);
  library::WorkBuffer work;
  NullConsole null;
  std::vector<double> builds, bare;
  frames.reset();
  const auto start = bench::Clock::now();
  for (auto _ : state) {
    builds.push_back(bench::timeMicros([&] { library::buildTestStructure(image, work, *test, screen); }));
    bare.push_back(bench::timeMicros([&] { library::buildTestStructure(image, work, *test, null); }));
  }
  report(state, builds, bare, frames, bench::microsSince(start));
}

void BuildHeadless(benchmark::State& state) {
  LogScreen log;
  buildBench(state, log.kit.screen, log.frames);
}
BENCHMARK(BuildHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BuildIntoPseudoTerminal(benchmark::State& state) {
  bench::PtyLogScreen log;
  buildBench(state, log.kit.screen, log.frames);
  log.pty.settle();
}
BENCHMARK(BuildIntoPseudoTerminal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
