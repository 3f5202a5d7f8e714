// The real program in a pseudo-terminal, read through libvterm:
//  - bytes written for a key that moves a highlight (main menu bar, a
//    submenu, the pick list) beside the limit: the UTF-8 bytes of the cells
//    that changed, plus one cursor move and one colour change per run of
//    changed cells (counted as xterm-256color spells them);
//  - a full repaint of the main screen (a resize to the same size);
//  - key-to-frame latency: from the key's bytes written to the pty until the
//    changed screen has been read back;
//  - exec to the first frame, and the peak resident size at the main menu,
//    beside a plain ncurses start/stop program built with the same flags.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "pty_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;
using e2e::PtySession;

using Screen = std::vector<e2e::ScreenCell>;

Screen snapshot(const PtySession& s) {
  Screen cells;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) cells.push_back(s.cell(x, y));
  return cells;
}

bool sameCell(const e2e::ScreenCell& a, const e2e::ScreenCell& b) {
  return a.text == b.text && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.blink == b.blink &&
         a.reverse == b.reverse;
}

// setaf / setab of xterm-256color for a palette index (-1: the default).
std::size_t colourBytes(int index, bool background) {
  if (index < 0) return 5;                          // ESC [ 3 9 m
  if (index < 8) return 5;                          // ESC [ 3 n m
  if (index < 16) return background ? 6 : 5;        // ESC [ 1 0 n m / ESC [ 9 n m
  return 10 + (index >= 100 ? 1 : 0);               // ESC [ 3 8 ; 5 ; n n m
}

std::size_t cursorMoveBytes(int x, int y) {
  return 4 + std::to_string(x).size() + std::to_string(y).size();  // ESC [ y ; x H
}

// The least a terminal needs to be told for the change from `before` to `after`.
std::size_t changeLimit(const Screen& before, const Screen& after) {
  std::size_t limit = 0;
  for (int y = 0; y < 25; ++y) {
    bool inRun = false;
    for (int x = 0; x < 80; ++x) {
      const auto& a = after[static_cast<std::size_t>(y * 80 + x)];
      const bool changed = !sameCell(before[static_cast<std::size_t>(y * 80 + x)], a);
      if (changed && !inRun) limit += cursorMoveBytes(x + 1, y + 1) + colourBytes(a.fg, false) + colourBytes(a.bg, true);
      if (changed) limit += a.text.size();
      inRun = changed;
    }
  }
  return limit;
}

std::size_t changedCells(const Screen& before, const Screen& after) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < before.size(); ++i) n += !sameCell(before[i], after[i]);
  return n;
}

struct Figures {
  std::vector<double> bytes, limits, latencies, cells;
  void report(benchmark::State& state, double factor) const {
    const double b = bench::median(bytes), l = bench::median(limits);
    state.counters["bytes"] = b;
    state.counters["limit"] = l;
    state.counters["bytes/limit"] = b / l;
    state.counters["cells"] = bench::median(cells);
    state.counters["latency_median_us"] = bench::median(latencies);
    state.counters["latency_p99_us"] = bench::percentile(latencies, 99);
    state.SetLabel(b > factor * l ? "OVER 1.15 x THE LIMIT" : "within 1.15 x the limit");
  }
};

// Control bytes made visible, to see what a frame is made of.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b') out += "\\e";
    else if (static_cast<unsigned char>(c) < 0x20) out += "^" + std::string(1, static_cast<char>(c + 64));
    else out += c;
  }
  return out;
}

// Sends a key, waits until the screen has changed, and takes the figures.
void measureKey(PtySession& s, std::string_view key, Figures& f) {
  s.pump();
  const Screen before = snapshot(s);
  const std::size_t written = s.output().size();
  const auto start = bench::Clock::now();
  s.send(key);
  if (!s.waitFor([&] { return changedCells(before, snapshot(s)) > 0; })) {
    throw std::runtime_error("the key changed nothing:\n" + s.dump());
  }
  f.latencies.push_back(bench::microsSince(start));
  s.pump();
  const Screen after = snapshot(s);
  f.bytes.push_back(static_cast<double>(s.output().size() - written));
  if (std::getenv("TST_BENCH_SHOW_BYTES")) std::fprintf(stderr, "%s\n", escaped(s.output().substr(written)).c_str());
  f.limits.push_back(static_cast<double>(changeLimit(before, after)));
  f.cells.push_back(static_cast<double>(changedCells(before, after)));
}

// A working directory with a library of 25 tests.
struct WorkDir {
  std::string path;
  WorkDir() {
    char pattern[] = "/tmp/tstbenchXXXXXX";
    path = ::mkdtemp(pattern);
    library::testing::Bytes file;
    for (int i = 1; i <= 25; ++i) {
      file.entry(library::testing::Bytes{}
                     .title(kit::cp866::fromUtf8("Тест номер " + std::to_string(i)))
                     .question("Q")
                     .endMark());
    }
    std::ofstream(path + "/tst.bib", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes().data()), static_cast<std::streamsize>(file.size()));
  }
  ~WorkDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

e2e::PtyOptions optionsIn(const WorkDir& dir) {
  e2e::PtyOptions o;
  o.workingDirectory = dir.path;
  return o;
}

void need(bool ok, const PtySession& s, const char* what) {
  if (!ok) throw std::runtime_error(std::string("waiting for ") + what + " failed:\n" + s.dump());
}

// From the start through the about window and the library prompt (the
// library loaded) to the main menu.
void toMainMenu(PtySession& s) {
  need(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                 std::chrono::seconds(20)),
       s, "the about window");
  s.send(" ");
  need(s.waitForText("Введите имя файла библиотеки:"), s, "the library prompt");
  need(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; }), s, "the offered name");
  s.send(e2e::keys::Enter);
  need(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; }), s, "the menu bar");
}

// From the main menu: nothing more, the first submenu opened, or the pick
// list of the test command shown.
enum class Place { MenuBar, Submenu, PickList };

void goTo(PtySession& s, Place place) {
  toMainMenu(s);
  if (place == Place::MenuBar) return;
  s.send(e2e::keys::Enter);
  need(s.waitForText("Загрузка    теста"), s, "the submenu");
  if (place == Place::Submenu) return;
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  need(s.waitFor([&] { return s.contains("Тест номер 20"); }), s, "the pick list");
}

// The highlight moved forth and back by two keys, in turn.
void highlightMoves(benchmark::State& state, Place place, std::string_view forth, std::string_view back) {
  WorkDir dir;
  PtySession s(e2e::binPath("tst"), {}, optionsIn(dir));
  goTo(s, place);
  Figures f;
  bool forward = true;
  for (auto _ : state) {
    measureKey(s, forward ? forth : back, f);
    forward = !forward;
  }
  f.report(state, 1.15);
}

void MainMenuBarHighlight(benchmark::State& state) {
  highlightMoves(state, Place::MenuBar, e2e::keys::Right, e2e::keys::Left);
}
BENCHMARK(MainMenuBarHighlight)->Iterations(200)->Unit(benchmark::kMicrosecond);

void SubmenuHighlight(benchmark::State& state) {
  highlightMoves(state, Place::Submenu, e2e::keys::Down, e2e::keys::Up);
}
BENCHMARK(SubmenuHighlight)->Iterations(200)->Unit(benchmark::kMicrosecond);

void PickListHighlight(benchmark::State& state) {
  highlightMoves(state, Place::PickList, e2e::keys::Down, e2e::keys::Up);
}
BENCHMARK(PickListHighlight)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A resize makes the program repaint every cell (it clears the terminal
// first); the bytes from the resize to the repainted bottom-right corner.
std::size_t repaintAfterResize(PtySession& s, int columns) {
  s.pump();
  const std::size_t written = s.output().size();
  s.resize(columns, 25);
  need(s.waitFor([&] {
         return s.output().find("\x1b[2J", written) != std::string::npos && s.cell(80, 25).text == "╛";
       }),
       s, "the repaint");
  s.pump();
  return s.output().size() - written;
}

// One column wider and back (the system signals only a change of size); the
// way back is measured.
void FullRepaintOfTheMainScreen(benchmark::State& state) {
  WorkDir dir;
  PtySession s(e2e::binPath("tst"), {}, optionsIn(dir));
  toMainMenu(s);
  std::vector<double> bytes;
  for (auto _ : state) {
    repaintAfterResize(s, 81);
    bytes.push_back(static_cast<double>(repaintAfterResize(s, 80)));
  }
  const double b = bench::median(bytes);
  state.counters["bytes"] = b;
  state.counters["limit"] = 2048;
  state.SetLabel(b > 2048 ? "OVER 2 KB" : "under 2 KB");
}
BENCHMARK(FullRepaintOfTheMainScreen)->Iterations(20)->Unit(benchmark::kMicrosecond);

// Peak resident size (VmHWM) of a running process, in KB.
double peakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  }
  return 0;
}

bool anyText(const PtySession& s) {
  for (int y = 1; y <= 25; ++y)
    if (!s.row(y).empty()) return true;
  return false;
}

// Exec to the first frame with something on it, and the peak resident size
// once it waits for keys (the program at its main menu), of a program.
struct Start {
  double firstFrameUs = 0, peakKb = 0;
};

Start startProgram(const WorkDir& dir) {
  const auto start = bench::Clock::now();
  PtySession s(e2e::binPath("tst"), {}, optionsIn(dir));
  need(s.waitFor([&] { return anyText(s); }), s, "the first frame");
  Start r{bench::microsSince(start), 0};
  toMainMenu(s);
  r.peakKb = peakResidentKb(s.pid());
  return r;
}

Start startBaseline(const WorkDir& dir, const char* name) {
  const auto start = bench::Clock::now();
  PtySession s(e2e::binPath(name), {}, optionsIn(dir));
  need(s.waitForText("ready"), s, "the baseline's frame");
  Start r{bench::microsSince(start), peakResidentKb(s.pid())};
  s.send("q");
  s.waitExit();
  return r;
}

// The program and the two baselines in turn.
void StartAndMemory(benchmark::State& state) {
  WorkDir dir;
  std::vector<double> program, baseline, programKb, baselineKb, cKb;
  for (auto _ : state) {
    const Start p = startProgram(dir);
    const Start b = startBaseline(dir, "ncurses_baseline");
    const Start c = startBaseline(dir, "ncurses_baseline_c");
    program.push_back(p.firstFrameUs);
    baseline.push_back(b.firstFrameUs);
    programKb.push_back(p.peakKb);
    baselineKb.push_back(b.peakKb);
    cKb.push_back(c.peakKb);
  }
  const double p = bench::median(program), b = bench::median(baseline);
  state.counters["first_frame_us"] = p;
  state.counters["baseline_first_frame_us"] = b;
  state.counters["first_frame/baseline"] = p / b;
  const double pk = bench::median(programKb), bk = bench::median(baselineKb), ck = bench::median(cKb);
  state.counters["peak_rss_kb"] = pk;
  state.counters["baseline_peak_rss_kb"] = bk;
  state.counters["rss/baseline"] = pk / bk;
  state.counters["c_only_baseline_peak_rss_kb"] = ck;
  state.counters["rss/c_only_baseline"] = pk / ck;
}
BENCHMARK(StartAndMemory)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TST_BIN_DIR", TST_BIN_DIR, 0);  // the build's bin directory unless given
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
