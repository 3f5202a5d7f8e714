// The testing run's own work, each figure beside a baseline of the same run:
//  - 255 result lines built (BuildResultLines) and written to the results
//    file (WriteResultsFile, its percentage in the log window after every
//    line) in the append form, in the overwrite form of a new file, and in
//    the overwrite form over an old file (its backup copy made first), against
//    the file system's own time: open, one write(2) of the same bytes, close
//    (and for the backup, a plain copy of the old file's bytes);
//  - the allocations on the path of a key press in the answer bar, through
//    the terminal backend into a pseudo-terminal: ChooseAnswer taking 100
//    highlight moves and Enter, against ChooseAnswer taking Enter alone.
// Allocations are counted by replacing operator new in this binary (the
// thread that runs the program's code only; the pty's reader has its own).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_util.h"
#include "kit/cp866.h"
#include "log_screen.h"
#include "testing/choose_answer.h"
#include "testing/result_lines.h"
#include "testing/results_file.h"

namespace {

thread_local bool counting = false;
thread_local std::uint64_t allocations = 0;

// Allocations made by `f` on this thread.
template <typename F>
std::uint64_t allocationsOf(F&& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;

// --- the result and the results file -------------------------------------------

// A test whose one range holds 300 lines of 70 characters: its result is cut
// to the 255 lines a result can have.
std::unique_ptr<library::TestStructure> testOfTheLongestResult() {
  auto test = std::make_unique<library::TestStructure>();
  test->testTitle = "Тест с самым длинным результатом"_866;
  auto& scale = test->scales[0];
  scale.name = "Шкала"_866;
  scale.rangeCount = 1;
  scale.ranges[0].low = 0;
  scale.ranges[0].high = 65535;
  for (int line = 0; line < 300; ++line) {
    scale.ranges[0].text += kit::cp866::fromUtf8("Строка результата номер " + std::to_string(line + 1) + " ");
    scale.ranges[0].text.resize(static_cast<std::size_t>(71 * (line + 1) - 1), '.');
    scale.ranges[0].text += '\r';
  }
  return test;
}

// A fresh directory made the current one (results files are named relative to it).
struct BenchDirectory {
  fs::path previous = fs::current_path();
  fs::path path = fs::temp_directory_path() / ("tst-bench-results-" + std::to_string(::getpid()));
  BenchDirectory() {
    fs::create_directories(path);
    fs::current_path(path);
  }
  ~BenchDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(path, ignored);
  }
};

std::string contents(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file system's own part: the bytes written through open, write, close.
void plainWrite(const char* name, const std::string& bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  [[maybe_unused]] auto n = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

// A whole file replaced as the backup is (docs/files.md: not flushed): a new
// file beside it, written, closed and renamed over.
void plainReplace(const char* name, const std::string& bytes) {
  const std::string temporary = std::string(name) + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  [[maybe_unused]] auto n = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  ::rename(temporary.c_str(), name);
}

enum class Form { Append, OverwriteNew, OverwriteOld };
const char* const FormNames[] = {"append form", "overwrite form, new file", "overwrite form over an old file"};

const char* const ResultsName = "tstout.txt";
const char* const BackupName = "tstout.bak";

// An old results file for the overwrite form to back up first.
const std::string OldFile(20000, 'o');

template <typename Log>
void resultsBench(benchmark::State& state, Log& log) {
  const auto form = static_cast<Form>(state.range(0));
  BenchDirectory dir;
  const auto test = testOfTheLongestResult();
  testrun::ResultLines lines;
  const auto prepare = [&] {
    fs::remove(ResultsName);
    fs::remove(BackupName);
    if (form == Form::OverwriteOld) plainWrite(ResultsName, OldFile);
  };
  const auto run = [&] {
    testrun::BuildResultLines(*test, lines);
    testrun::WriteResultsFile({log.kit.screen, ResultsName, form == Form::Append,
                               kit::LocalTime{2026, 12, 24}, "TST banner line", lines});
  };
  prepare();
  run();
  const std::string written = contents(ResultsName);
  std::vector<double> program, plain;
  for (auto _ : state) {
    prepare();
    program.push_back(bench::timeMicros(run));
    prepare();
    plain.push_back(bench::timeMicros([&] {
      if (form == Form::OverwriteOld) plainReplace(BackupName, contents(ResultsName));
      plainWrite(ResultsName, written);
    }));
  }
  const double p = bench::median(program), b = bench::median(plain);
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["file_bytes"] = static_cast<double>(written.size());
  state.counters["program_us"] = p;
  state.counters["plain_write_us"] = b;
  state.counters["program-plain_us"] = p - b;
  state.counters["program/plain"] = p / b;
  std::string label = FormNames[state.range(0)];
  label += bench::markText("lines/255", static_cast<double>(lines.size()) / testrun::MaxResultLines, 1);
  // The file system's part costs a few tens of microseconds, so a ratio to
  // it would measure the file system: the program's own work (the lines
  // built, 255 percentages shown, the stale-file look) is marked by its time.
  label += bench::markText("program-plain_ms", (p - b) / 1000, 1);
  state.SetLabel(label);
}

void ResultLinesAndFileHeadless(benchmark::State& state) {
  bench::LogScreen log;
  resultsBench(state, log);
}
BENCHMARK(ResultLinesAndFileHeadless)->DenseRange(0, 2)->Iterations(500)->Unit(benchmark::kMicrosecond);

void ResultLinesAndFileIntoPseudoTerminal(benchmark::State& state) {
  bench::PtyLogScreen log;
  resultsBench(state, log);
  log.pty.settle();
}
BENCHMARK(ResultLinesAndFileIntoPseudoTerminal)->DenseRange(0, 2)->Iterations(500)->Unit(benchmark::kMicrosecond);

// --- the answer bar ------------------------------------------------------------

// Types the next scripted key at the terminal each time the program waits
// for one (the kit has presented its frame by then), so every key takes the
// whole way: the bytes read and decoded, the bar drawn, the frame written.
class KeyTypist final : public kit::Backend {
 public:
  KeyTypist(kit::Backend& inner, const bench::CountingPty& pty) : inner_(inner), pty_(pty) {}
  void script(std::vector<std::string_view> keys) {
    keys_ = std::move(keys);
    next_ = 0;
  }
  std::size_t frames() const { return frames_; }

  void present(const kit::CellBuffer& cells, const kit::CursorState& cursor) override {
    ++frames_;
    inner_.present(cells, cursor);
  }
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override {
    if (timeoutMs < 0 && next_ < keys_.size()) pty_.type(keys_[next_++]);
    return inner_.waitInput(timeoutMs);
  }
  bool inputPending() override { return inner_.inputPending(); }
  void beep() override { inner_.beep(); }
  void sleepMs(int ms) override { inner_.sleepMs(ms); }
  bool behind() override { return inner_.behind(); }
  bool hasMouse() const override { return inner_.hasMouse(); }

 private:
  kit::Backend& inner_;
  const bench::CountingPty& pty_;
  std::vector<std::string_view> keys_;
  std::size_t next_ = 0;
  std::size_t frames_ = 0;
};

struct AnswerWindow {
  bench::CountingPty pty;
  terminal::TerminalBackend backend{{pty.slave(), pty.slave(), "xterm-256color", false, ""}};
  KeyTypist typist{backend, pty};
  kit::SystemClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  kit::Kit kit{kit::KitServices{typist, clock, memory, sound}};
  kit::WindowHandle window = kit::NoWindow;
  AnswerWindow() {
    kit::WindowLayout layout;
    layout.frame = {2, 22, 70, 24};
    layout.keepContents = true;
    layout.bodyAttr = 0x1E;
    layout.frameAttr = 0x13;
    kit.windows.create(window, layout);
    kit.windows.show(window);
  }
};

testrun::Answers answersOf(const std::vector<std::string>& labels) {
  testrun::Answers a{};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    a[i].label = kit::cp866::fromUtf8(labels[i]);
    a[i].key = static_cast<kit::Byte>('1' + i);
  }
  return a;
}

struct Bar {
  const char* name;
  std::vector<std::string> labels;
};
const Bar Bars[] = {
    {"four answers, the bar fits", {"Да", "Нет", "Иногда", "Не знаю"}},
    {"ten answers of ten characters, the bar scrolls",
     std::vector<std::string>(10, "Вариант ответа")},
};

constexpr int Moves = 100;
constexpr std::string_view Right = "\x1b[C", Enter = "\r";

void AnswerBarKeyAllocations(benchmark::State& state) {
  const Bar& bar = Bars[state.range(0)];
  state.SetLabel(bar.name);
  const auto answers = answersOf(bar.labels);
  const auto count = static_cast<std::uint8_t>(bar.labels.size());
  AnswerWindow w;
  auto& screen = w.kit.screen;
  std::vector<std::string_view> moves(Moves, Right);
  moves.push_back(Enter);
  const std::vector<std::string_view> enter{Enter};
  const auto choose = [&](const std::vector<std::string_view>& keys) {
    w.typist.script(keys);
    screen.clearWindow();
    testrun::ChooseAnswer(w.kit, count, answers, {0x1E, 0x4F});
    screen.flush();
  };
  choose(moves);  // the first run's one-time allocations (buffers growing) left out
  std::vector<double> perKey, moveUs;
  std::size_t frames = 0;
  std::uint64_t enterOnly = 0, withMoves = 0;
  for (auto _ : state) {
    enterOnly = allocationsOf([&] { choose(enter); });
    const std::size_t before = w.typist.frames();
    const auto start = bench::Clock::now();
    withMoves = allocationsOf([&] { choose(moves); });
    moveUs.push_back(bench::microsSince(start) / Moves);
    frames = w.typist.frames() - before;
    perKey.push_back((static_cast<double>(withMoves) - static_cast<double>(enterOnly)) / Moves);
  }
  w.pty.settle();
  const double allocs = bench::median(perKey);
  state.counters["allocations_per_key"] = allocs;
  state.counters["allocations_enter_only"] = static_cast<double>(enterOnly);
  state.counters["allocations_100_moves"] = static_cast<double>(withMoves);
  state.counters["frames_per_run"] = static_cast<double>(frames);
  state.counters["key_us"] = bench::median(moveUs);
  state.SetLabel(std::string(bar.name) + bench::markText("allocations_per_key", allocs, 0));
}
BENCHMARK(AnswerBarKeyAllocations)->DenseRange(0, 1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
