// The real program in a pseudo-terminal, read through libvterm:
//  - bytes written for a key that moves a highlight (main menu bar, a
//    submenu, the pick list, the answer bar), for a line scroll in the
//    result viewer and for a new question's frame, beside the limit: the
//    UTF-8 bytes of the cells
//    that changed, plus one cursor move and one colour change per run of
//    changed cells (counted as xterm-256color spells them);
//  - a full repaint of the main screen (a resize to the same size), and the
//    same under a CP1251 locale beside UTF-8's;
//  - key-to-frame latency: from the key's bytes written to the pty until the
//    changed screen has been read back;
//  - exec to the first frame, and the peak resident size at the main menu
//    and with the largest test loaded and a result of 255 lines shown,
//    beside a plain ncurses start/stop program built with the same flags;
//  - a start without config.tst and a name at the prompt that is not there,
//    in a directory of 100,000 files beside one of 40: peak memory and time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "eight_bit_locale.h"
#include "ncurses_render.h"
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

bench::PlainScreen plain(const Screen& screen) {
  bench::PlainScreen out;
  for (const auto& c : screen) out.push_back({c.text, c.fg, c.bg, c.bold, c.blink, c.reverse});
  return out;
}

// The bare ncurses program, for the bytes of the same change.
bench::NcursesRenderer& ncurses() {
  static bench::NcursesRenderer renderer;
  return renderer;
}

std::size_t ncursesBytes(const Screen& before, const Screen& after) {
  ncurses().draw(plain(before));
  return ncurses().draw(plain(after));
}

struct Figures {
  std::vector<double> bytes, limits, latencies, cells, baseline;
  void report(benchmark::State& state, double, const std::string& what = "") const {
    const double b = bench::median(bytes), l = bench::median(limits), n = bench::median(baseline);
    state.counters["bytes"] = b;
    state.counters["ncurses_bytes"] = n;
    state.counters["bytes/ncurses"] = b / n;
    state.counters["limit"] = l;
    state.counters["bytes/limit"] = b / l;
    state.counters["cells"] = bench::median(cells);
    double worst = 0;  // the key furthest over its own limit
    for (std::size_t i = 0; i < bytes.size(); ++i) worst = std::max(worst, bytes[i] / limits[i]);
    state.counters["worst_bytes/limit"] = worst;
    state.counters["latency_median_us"] = bench::median(latencies);
    state.counters["latency_p99_us"] = bench::percentile(latencies, 99);
    state.SetLabel(what + bench::markText("bytes/ncurses", b / n, 1) +
                   bench::markText("latency_median_ms", bench::median(latencies) / 1000, 1) +
                   bench::markText("latency_p99_ms", bench::percentile(latencies, 99) / 1000, 5));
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

// Reads on until the program has written nothing for a while: a key may be
// answered by more than one frame (the first change after a pause reaches
// the terminal at once, the rest when the program next waits), and all of
// them count.
void settle(PtySession& s) {
  for (;;) {
    const std::size_t size = s.output().size();
    if (!s.waitFor([&] { return s.output().size() > size; }, std::chrono::milliseconds(5))) return;
  }
}

// Sends a key, waits until the screen has changed and `done` holds, and takes
// the figures; the latency is to the first change seen.
void measureKey(PtySession& s, std::string_view key, Figures& f, const std::function<bool()>& done) {
  s.pump();
  const Screen before = snapshot(s);
  const std::size_t written = s.output().size();
  const auto start = bench::Clock::now();
  s.send(key);
  if (!s.waitFor([&] { return changedCells(before, snapshot(s)) > 0; })) {
    throw std::runtime_error("the key changed nothing:\n" + s.dump());
  }
  f.latencies.push_back(bench::microsSince(start));
  if (!s.waitFor(done)) throw std::runtime_error("the key's frame did not come:\n" + s.dump());
  settle(s);
  const Screen after = snapshot(s);
  f.bytes.push_back(static_cast<double>(s.output().size() - written));
  if (std::getenv("TST_BENCH_SHOW_BYTES")) std::fprintf(stderr, "%s\n", escaped(s.output().substr(written)).c_str());
  f.limits.push_back(static_cast<double>(changeLimit(before, after)));
  f.baseline.push_back(static_cast<double>(ncursesBytes(before, after)));
  f.cells.push_back(static_cast<double>(changedCells(before, after)));
}

void measureKey(PtySession& s, std::string_view key, Figures& f) {
  measureKey(s, key, f, [] { return true; });
}

using library::testing::Bytes;

std::string cp866(const std::string& utf8) { return kit::cp866::fromUtf8(utf8); }

// A library of 25 tests.
Bytes pickListLibrary() {
  Bytes file;
  for (int i = 1; i <= 25; ++i) {
    file.entry(Bytes{}.title(cp866("Тест номер " + std::to_string(i))).question("Q").endMark());
  }
  return file;
}

constexpr int LargestQuestions = 350;
constexpr int ResultTextLines = 280;  // more than a result keeps

const std::vector<std::string> Words{" как", " часто", " вы", " утром", " думаете", " о", " делах", " дня",
                                     " и", " своих", " планах", " на", " вечер"};

std::string questionMark(int n) { return "Вопрос " + std::to_string(n) + ":"; }

// The largest test a body holds: 350 questions of four answers whose texts
// share what a body of 65,000 bytes leaves, and one range of 280 lines that
// every total falls in, so the result is cut to its 255 lines.
// With ten answers of ten characters the answer bar is wider than its 67
// columns and scrolls.
enum class AnswerSet { Four, Ten };

std::vector<std::string> answerLabels(AnswerSet set) {
  if (set == AnswerSet::Four) return {"Да", "Нет", "Иногда", "Не знаю"};
  std::vector<std::string> labels;
  for (int i = 1; i <= 10; ++i) labels.push_back("Ответ " + std::to_string(i));
  return labels;
}

// The bar's first item as shown: a blank, the label, a blank.
std::string firstItem(AnswerSet set) { return " " + answerLabels(set).front() + " "; }

Bytes largestTestLibrary(AnswerSet set = AnswerSet::Four) {
  const std::vector<std::string> labels = answerLabels(set);
  Bytes body;
  body.title(cp866("Самый большой тест")).byte(1).byte(static_cast<int>(labels.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) body.shortString(cp866(labels[i])).byte(static_cast<int>('0' + (i + 1) % 10));
  body.byte(4).byte(static_cast<int>(labels.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) body.byte(static_cast<int>(i + 1)).byte(1);
  std::string result;
  for (int i = 1; i <= ResultTextLines; ++i) {
    std::string line = cp866("Строка результата " + std::to_string(i) + " ");
    line.resize(60, '.');
    result += line + "\r";
  }
  const std::string scaleName = cp866("Итог");
  const std::size_t scaleRecords = 2 + 2 + scaleName.size() + 5 + 3 + result.size();
  const std::size_t each = (65000 - body.size() - scaleRecords) / LargestQuestions - 3;
  for (int q = 1; q <= LargestQuestions; ++q) {
    // Words in an order of the question's own, so no two texts look alike.
    std::string text = cp866(questionMark(q));
    for (std::size_t w = 0; text.size() < each; ++w) text += cp866(Words[(w * 7 + static_cast<std::size_t>(q)) % Words.size()]);
    text.resize(each);
    body.question(text);
  }
  body.scale(1).scaleName(scaleName).range(0, 65535).rangeText(result);
  return Bytes{}.entry(body);
}

// A working directory with a library.
struct WorkDir {
  std::string path;
  explicit WorkDir(const Bytes& file = pickListLibrary()) {
    char pattern[] = "/tmp/tstbenchXXXXXX";
    path = ::mkdtemp(pattern);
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
// first); the bytes from the resize to the repainted bottom-right corner
// (╛, or ┘ where it comes through the line-drawing set).
std::size_t repaintAfterResize(PtySession& s, int columns, const std::string& corner = "╛") {
  s.pump();
  const std::size_t written = s.output().size();
  s.resize(columns, 25);
  need(s.waitFor([&] {
         return s.output().find("\x1b[2J", written) != std::string::npos && s.cell(80, 25).text == corner;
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
  const double n = static_cast<double>(ncurses().repaint(plain(snapshot(s))));
  state.counters["bytes"] = b;
  state.counters["ncurses_bytes"] = n;
  state.counters["bytes/ncurses"] = b / n;
  state.SetLabel(bench::markText("bytes/ncurses", b / n, 1));
}
BENCHMARK(FullRepaintOfTheMainScreen)->Iterations(20)->Unit(benchmark::kMicrosecond);

// toMainMenu for a terminal of another set, whose screen shows its letters
// as bytes: the texts are waited for in the output, in that set's bytes.
void toMainMenuIn(PtySession& s, const std::string& codeset) {
  const auto seen = [&](const std::string& utf8, std::chrono::milliseconds timeout = e2e::DefaultTimeout) {
    const std::string bytes = e2e::encoded(utf8, codeset);
    return s.waitFor([&] { return s.output().find(bytes) != std::string::npos; }, timeout);
  };
  need(seen("Тесты с ветвлением и пятью шкалами", std::chrono::seconds(20)), s, "the about window");
  s.send(" ");
  need(seen("Введите имя файла библиотеки:"), s, "the library prompt");
  need(seen("tst.bib"), s, "the offered name");
  s.send(e2e::keys::Enter);
  need(seen(" Выбор тестов "), s, "the menu bar");
}

// The same repaint under a CP1251 locale (made by localedef for the run),
// beside UTF-8's in the same run. CP1251 has no box characters: they go
// through the terminal's line-drawing set, which the program enters once
// per run of them; its letters take one byte where UTF-8 takes two.
void FullRepaintUnderCp1251(benchmark::State& state) {
  WorkDir utf8Dir, cp1251Dir;
  const std::string locales = cp1251Dir.path + "/locales";
  if (!e2e::makeLocale(locales, "ru_RU", "CP1251", "ru_RU.CP1251")) throw std::runtime_error("localedef failed");
  PtySession utf8(e2e::binPath("tst"), {}, optionsIn(utf8Dir));
  toMainMenu(utf8);
  e2e::PtyOptions options = optionsIn(cp1251Dir);
  options.utf8 = false;
  options.environment["LOCPATH"] = locales;
  options.environment["LANG"] = "ru_RU.CP1251";
  PtySession cp1251(e2e::binPath("tst"), {}, options);
  toMainMenuIn(cp1251, "CP1251");
  std::vector<double> utf8Bytes, cp1251Bytes;
  for (auto _ : state) {
    repaintAfterResize(utf8, 81);
    utf8Bytes.push_back(static_cast<double>(repaintAfterResize(utf8, 80)));
    repaintAfterResize(cp1251, 81, "┘");
    cp1251Bytes.push_back(static_cast<double>(repaintAfterResize(cp1251, 80, "┘")));
  }
  if (std::getenv("TST_BENCH_SHOW_BYTES")) std::fprintf(stderr, "%s\n", escaped(cp1251.output()).c_str());
  const double u = bench::median(utf8Bytes), c = bench::median(cp1251Bytes);
  state.counters["cp1251_bytes"] = c;
  state.counters["utf8_bytes"] = u;
  state.counters["cp1251/utf8"] = c / u;
  state.SetLabel(bench::markText("cp1251/utf8", c / u, 1));
}
BENCHMARK(FullRepaintUnderCp1251)->Iterations(20)->Unit(benchmark::kMicrosecond);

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
  state.SetLabel(bench::markText("first_frame/baseline", p / b, 1.5) + bench::markText("rss/baseline", pk / bk, 1.5));
}
BENCHMARK(StartAndMemory)->Iterations(10)->Unit(benchmark::kMillisecond);

// --- a directory of many files: the names that are not there ------------------

// A working directory of `count` files and no tst.bib or config.tst, the
// names in no order, as a file system hands them out.
struct CrowdedDir {
  std::string path;
  explicit CrowdedDir(int count) {
    char pattern[] = "/tmp/tstbenchXXXXXX";
    path = ::mkdtemp(pattern);
    for (int i = 0; i < count; ++i) std::ofstream(path + "/f" + std::to_string((i * 7919) % count) + ".txt");
  }
  ~CrowdedDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// What any caseless match of a missing name must do: read every name once.
double readNamesUs(const std::string& dir) {
  return bench::timeMicros([&] {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().native().size();
    benchmark::DoNotOptimize(n);
  });
}

struct MissingNames {
  double startUs = 0, mistypedUs = 0, peakKb = 0;
};

// Exec to the about window (the start has looked for config.tst, which is
// not there, and matched it for case), then the offered tst.bib, not there
// either, taken at the prompt: the wait from Enter to the main menu (the
// prompt's answer: the name matched for case against the directory, then the
// open that fails).
// The peak resident size after both.
MissingNames missingNamesIn(const std::string& dir) {
  e2e::PtyOptions options;
  options.workingDirectory = dir;
  const auto start = bench::Clock::now();
  PtySession s(e2e::binPath("tst"), {}, options);
  need(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                 std::chrono::seconds(20)),
       s, "the about window");
  MissingNames m;
  m.startUs = bench::microsSince(start);
  s.send(" ");
  need(s.waitForText("Введите имя файла библиотеки:"), s, "the library prompt");
  need(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; }), s, "the offered name");
  s.pump();
  const auto enter = bench::Clock::now();
  s.send(e2e::keys::Enter);
  need(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; }), s, "the menu bar");
  m.mistypedUs = bench::microsSince(enter);
  m.peakKb = peakResidentKb(s.pid());
  return m;
}

// The same start and prompt in 100,000 files beside 40, in turn. Neither
// lists more than it must: the names are read one at a time and nothing is
// held, so the peak stays that of the small directory, and each wait is the
// small directory's plus one reading of the names (the floor, measured here
// in the same run).
void MissingNamesInALargeDirectory(benchmark::State& state) {
  const CrowdedDir small(40), large(100000);
  std::vector<double> smallStart, largeStart, smallTyped, largeTyped, smallKb, largeKb, floor;
  for (auto _ : state) {
    const MissingNames a = missingNamesIn(small.path), b = missingNamesIn(large.path);
    smallStart.push_back(a.startUs);
    largeStart.push_back(b.startUs);
    smallTyped.push_back(a.mistypedUs);
    largeTyped.push_back(b.mistypedUs);
    smallKb.push_back(a.peakKb);
    largeKb.push_back(b.peakKb);
    floor.push_back(readNamesUs(large.path));
  }
  const double ss = bench::median(smallStart), ls = bench::median(largeStart), st = bench::median(smallTyped),
               lt = bench::median(largeTyped), sk = bench::median(smallKb), lk = bench::median(largeKb),
               f = bench::median(floor);
  state.counters["start_40_us"] = ss;
  state.counters["start_100000_us"] = ls;
  state.counters["mistyped_40_us"] = st;
  state.counters["mistyped_100000_us"] = lt;
  state.counters["read_names_100000_us"] = f;
  state.counters["peak_rss_40_kb"] = sk;
  state.counters["peak_rss_100000_kb"] = lk;
  state.counters["rss_100000/40"] = lk / sk;
  // The start is mostly the splash's own time: its extra time is marked.
  state.counters["start_extra/floor"] = (ls - ss) / f;
  state.counters["mistyped/(40+floor)"] = lt / (st + f);
  state.SetLabel(bench::markText("rss_100000/40", lk / sk, 1.1) + bench::markText("start_extra/floor", (ls - ss) / f, 2) +
                 bench::markText("mistyped/(40+floor)", lt / (st + f), 1.5));
}
BENCHMARK(MissingNamesInALargeDirectory)->Iterations(5)->Unit(benchmark::kMillisecond);

// --- the testing run, on the largest test ---------------------------------------

// The first item of the answer bar (row 23 from column 3) stands highlighted.
bool barShown(const PtySession& s, AnswerSet set) {
  const std::string first = firstItem(set);
  return s.text(3, 23, static_cast<int>(kit::cp866::fromUtf8(first).size())) == first;
}

// From the start: the largest test built and its run begun, the first
// question asked.
void toFirstQuestion(PtySession& s, AnswerSet set = AnswerSet::Four) {
  goTo(s, Place::Submenu);
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  need(s.waitForText(" Самый большой тест "), s, "the test in the pick list");
  s.send(e2e::keys::Enter);
  need(s.waitForText("Тест успешно сформирован"), s, "the build");
  s.send(e2e::keys::Right);
  s.send(e2e::keys::Enter);
  need(s.waitForText("Начало  нового  тестирования"), s, "the testing submenu");
  s.send(e2e::keys::Enter);
  need(s.waitFor([&] { return s.contains(questionMark(1)) && barShown(s, set); }), s, "the first question");
}

// Question `n` answered with its first answer, and the next one (or the
// result after the last) on the screen.
bool nextQuestionShown(const PtySession& s, int n) {
  if (n == LargestQuestions) return s.contains("ВНИМАНИЕ! РЕЗУЛЬТАТ!");
  return s.contains(questionMark(n + 1)) && !s.contains(questionMark(n)) && barShown(s, AnswerSet::Four);
}

// The program's arguments for a run with a results store in the working
// directory (store: 1) or without one (0).
std::vector<std::string> storeArgs(std::int64_t store) {
  if (store == 0) return {};
  return {"--results-db", "r.db", "--respondent", "Иванова Анна"};
}
const char* storeLabel(std::int64_t store) { return store == 0 ? "" : "results store on, "; }

// Args: the answers (0: four, 1: ten of ten characters, the bar scrolling),
// the way the highlight goes (0: forth and back; 1: on to the right,
// wrapping round from the last item to the first), and the results store
// (0: none, 1: on).
void AnswerBarHighlight(benchmark::State& state) {
  const auto set = static_cast<AnswerSet>(state.range(0));
  const bool onward = state.range(1) == 1;
  WorkDir dir(largestTestLibrary(set));
  PtySession s(e2e::binPath("tst"), storeArgs(state.range(2)), optionsIn(dir));
  toFirstQuestion(s, set);
  Figures f;
  bool forward = true;
  for (auto _ : state) {
    measureKey(s, forward ? e2e::keys::Right : e2e::keys::Left, f);
    forward = onward || !forward;
  }
  f.report(state, 1.15,
           std::string(storeLabel(state.range(2))) + (set == AnswerSet::Four ? "four answers" : "ten answers, scrolling") +
               (onward ? ", onward: " : ", forth and back: "));
}
BENCHMARK(AnswerBarHighlight)
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// An answer's key: the question after it, the answer bar laid out anew and
// the progress moved on; with the results store on (arg 1), the answer is
// recorded too.
void NewQuestionFrame(benchmark::State& state) {
  WorkDir dir(largestTestLibrary());
  PtySession s(e2e::binPath("tst"), storeArgs(state.range(0)), optionsIn(dir));
  toFirstQuestion(s);
  Figures f;
  int question = 1;
  for (auto _ : state) {
    measureKey(s, "1", f, [&] { return nextQuestionShown(s, question); });
    ++question;
  }
  f.report(state, 1.15, storeLabel(state.range(0)));
}
BENCHMARK(NewQuestionFrame)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Every question answered, the result of 255 lines in the viewer, scrolled a
// line down and up in turn. With the largest test loaded and that result
// shown, the program's peak resident size beside the baseline program's.
void ResultViewerLineScroll(benchmark::State& state) {
  WorkDir dir(largestTestLibrary());
  PtySession s(e2e::binPath("tst"), {}, optionsIn(dir));
  toFirstQuestion(s);
  for (int q = 1; q <= LargestQuestions; ++q) {
    s.send("1");
    need(s.waitFor([&] { return nextQuestionShown(s, q); }), s, "the next question");
  }
  const auto lineShown = [&](int n) { return s.contains("Строка результата " + std::to_string(n) + " "); };
  need(s.waitFor([&] { return lineShown(15); }), s, "the result's first page");
  Figures f;
  bool down = true;
  for (auto _ : state) {
    measureKey(s, down ? e2e::keys::Down : e2e::keys::Up, f, [&] { return lineShown(down ? 16 : 15); });
    down = !down;
  }
  f.report(state, 1.15);
  const double program = peakResidentKb(s.pid());
  const double baseline = startBaseline(dir, "ncurses_baseline").peakKb;
  state.counters["peak_rss_kb"] = program;
  state.counters["baseline_peak_rss_kb"] = baseline;
  state.counters["rss/baseline"] = program / baseline;
  bench::markText("rss/baseline", program / baseline, 1.5);
}
BENCHMARK(ResultViewerLineScroll)->Iterations(200)->Unit(benchmark::kMicrosecond);

// --- over a slow link ----------------------------------------------------------
//
// The program, and dialog(1) beside it, behind link_relay at 9,600 and 56,000
// bytes a second: what a highlight move, ten keys typed at once, a full
// repaint and opening the file chooser send, how many frames (the program's
// bursts of output as the relay read them, apart by more than 3 ms) and how
// long the link takes to carry them.

constexpr double LinkRates[] = {9600, 56000};
enum class Linked { Program, Dialog };
enum class LinkCase { Highlight, TenKeys, Repaint, Chooser };

std::uint64_t monotonicUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

// The relay's reads of the program's output from fromUs on, as frames.
struct Frames {
  std::size_t count = 0, bytes = 0, lastBytes = 0;
};
Frames framesSince(const std::string& log, std::uint64_t fromUs) {
  Frames f;
  std::ifstream in(log);
  std::uint64_t t = 0, previous = 0;
  std::size_t n = 0;
  while (in >> t >> n) {
    if (t < fromUs) continue;
    if (f.count == 0 || t - previous > 3000) {
      ++f.count;
      f.lastBytes = 0;
    }
    f.bytes += n;
    f.lastBytes += n;
    previous = t;
  }
  return f;
}

// Until the link has carried everything: nothing more for 50 ms.
void drained(PtySession& s) {
  for (;;) {
    const std::size_t size = s.output().size();
    if (!s.waitFor([&] { return s.output().size() > size; }, std::chrono::milliseconds(50))) return;
  }
}

struct LinkFigures {
  std::vector<double> bytes, frames, lastFrame, ms;
  void take(PtySession& s, const std::string& log, std::size_t written, std::uint64_t fromUs,
            const std::function<bool()>& done) {
    need(s.waitFor(done, std::chrono::seconds(60)), s, "the change over the link");
    drained(s);
    const Frames f = framesSince(log, fromUs);
    bytes.push_back(static_cast<double>(s.output().size() - written));
    frames.push_back(static_cast<double>(f.count));
    lastFrame.push_back(static_cast<double>(f.lastBytes));
    ms.push_back(static_cast<double>(monotonicUs() - fromUs) / 1000.0 - 50);
  }
};

struct LinkSession {
  std::string log;
  std::unique_ptr<PtySession> s;
};

LinkSession throughLink(double rate, const std::string& program, const std::vector<std::string>& args,
                        const WorkDir& dir) {
  LinkSession l;
  l.log = dir.path + "/relay.log";
  std::vector<std::string> all{std::to_string(static_cast<int>(rate)), l.log, "--", program};
  all.insert(all.end(), args.begin(), args.end());
  l.s = std::make_unique<PtySession>(e2e::binPath("link_relay"), all, optionsIn(dir));
  return l;
}

std::vector<std::string> dialogMenu() {
  std::vector<std::string> args{"--menu", "Выбор теста", "22", "60", "15"};
  for (int i = 1; i <= 25; ++i) {
    args.push_back(std::to_string(i));
    args.push_back("Тест номер " + std::to_string(i));
  }
  return args;
}

// The program at the library prompt with "*.*" typed, everything drained.
void toMaskTyped(PtySession& s) {
  need(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                 std::chrono::seconds(60)),
       s, "the about window");
  s.send(" ");
  need(s.waitForText("Введите имя файла библиотеки:", std::chrono::seconds(60)), s, "the library prompt");
  s.send("*.*");
  need(s.waitFor([&] { return s.contains("*.*"); }, std::chrono::seconds(60)), s, "the mask");
  drained(s);
}

void SlowLink(benchmark::State& state) {
  const double rate = LinkRates[state.range(0)];
  const auto who = static_cast<Linked>(state.range(1));
  const auto what = static_cast<LinkCase>(state.range(2));
  WorkDir dir;
  for (int i = 0; i < 40; ++i) std::ofstream(dir.path + "/file" + std::to_string(i) + ".txt") << "x";
  const std::string dialog = "/usr/bin/dialog";
  LinkFigures f;
  const auto measure = [&](PtySession& s, const std::string& log, std::string_view keys,
                           const std::function<bool()>& done) {
    drained(s);
    s.pump();
    const std::size_t written = s.output().size();
    const std::uint64_t from = monotonicUs();
    s.send(keys);
    f.take(s, log, written, from, done);
  };
  // dialog asks for the cursor keys' application mode, where xterm sends ESC O.
  const std::string down = who == Linked::Dialog ? "\x1bOB" : std::string(e2e::keys::Down);
  const std::string up = who == Linked::Dialog ? "\x1bOA" : std::string(e2e::keys::Up);
  std::string tenDown, tenUp;
  for (int i = 0; i < 10; ++i) {
    tenDown += down;
    tenUp += up;
  }

  if (what == LinkCase::Chooser) {
    for (auto _ : state) {
      if (who == Linked::Program) {
        LinkSession l = throughLink(rate, e2e::binPath("tst"), {}, dir);
        toMaskTyped(*l.s);
        measure(*l.s, l.log, e2e::keys::Enter, [&] { return l.s->contains("file15.txt"); });
      } else {
        const std::uint64_t from = monotonicUs();
        LinkSession l = throughLink(rate, dialog, {"--fselect", dir.path + "/", "20", "70"}, dir);
        f.take(*l.s, l.log, 0, from, [&] { return l.s->contains("file15.txt"); });
      }
    }
  } else {
    LinkSession l = who == Linked::Program ? throughLink(rate, e2e::binPath("tst"), {}, dir)
                                           : throughLink(rate, dialog, dialogMenu(), dir);
    PtySession& s = *l.s;
    if (who == Linked::Program) {
      toMaskTyped(s);
      for (int i = 0; i < 3; ++i) s.send(e2e::keys::Backspace);
      s.send("tst.bib");
      s.send(e2e::keys::Enter);
      need(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; }, std::chrono::seconds(60)), s,
           "the menu bar");
      if (what != LinkCase::Highlight && what != LinkCase::Repaint) {
        s.send(e2e::keys::Enter);
        s.send(e2e::keys::Down);
        s.send(e2e::keys::Enter);
        need(s.waitFor([&] { return s.contains("Тест номер 20"); }, std::chrono::seconds(60)), s, "the pick list");
      }
    } else {
      need(s.waitFor([&] { return s.contains("Тест номер 10"); }, std::chrono::seconds(60)), s, "dialog's menu");
    }
    bool forth = true;
    for (auto _ : state) {
      switch (what) {
        case LinkCase::Highlight: {
          const std::string key = who == Linked::Program
                                      ? std::string(forth ? e2e::keys::Right : e2e::keys::Left)
                                      : (forth ? down : up);
          const Screen before = snapshot(s);
          measure(s, l.log, key, [&] { return changedCells(before, snapshot(s)) > 0; });
          break;
        }
        case LinkCase::TenKeys: {
          const Screen before = snapshot(s);
          measure(s, l.log, forth ? tenDown : tenUp, [&] { return changedCells(before, snapshot(s)) > 0; });
          break;
        }
        case LinkCase::Repaint: {
          // One column wider and back; the way back is measured.
          s.resize(81, 25);
          drained(s);
          s.pump();
          const std::size_t written = s.output().size();
          const std::uint64_t from = monotonicUs();
          s.resize(80, 25);
          f.take(s, l.log, written, from, [&] { return s.output().size() > written; });
          break;
        }
        case LinkCase::Chooser: break;
      }
      forth = !forth;
    }
  }
  const double bytes = bench::median(f.bytes), last = bench::median(f.lastFrame);
  state.counters["bytes"] = bytes;
  state.counters["frames"] = bench::median(f.frames);
  state.counters["frames_max"] = *std::max_element(f.frames.begin(), f.frames.end());
  state.counters["last_frame_bytes"] = last;
  state.counters["bytes/last_frame"] = bytes / last;
  state.counters["link_ms"] = bench::median(f.ms);
  static const char* const Cases[] = {"highlight move", "ten keys at once", "full repaint", "opening the chooser"};
  std::string label = std::string(who == Linked::Program ? "tst" : "dialog") + " at " +
                      std::to_string(static_cast<int>(rate)) + " B/s, " + Cases[state.range(2)];
  if (who == Linked::Program && rate == 9600 && what == LinkCase::TenKeys)
    label += bench::markText("bytes/last_frame", bytes / last, 1.2);
  if (who == Linked::Program && rate == 9600 && what == LinkCase::Chooser)
    label += bench::markText("frames", state.counters["frames_max"], 2);
  state.SetLabel(label);
}
BENCHMARK(SlowLink)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SlowLink)->ArgsProduct({{0, 1}, {0, 1}, {3}})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TST_BIN_DIR", TST_BIN_DIR, 0);  // the build's bin directory unless given
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
