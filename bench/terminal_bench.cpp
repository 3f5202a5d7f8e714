// What the terminal backend writes into a pseudo-terminal: the bytes and time
// of a full repaint of a typical screen, of moving a pick-list highlight
// between two 20-cell items and of one more line in a full log window, each
// beside the bytes the bare ncurses program writes for the same update in
// the same run (ncurses_render.h). Mark: at most the baseline's bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench_util.h"
#include "counting_pty.h"
#include "ncurses_render.h"
#include "kit/cp866.h"
#include "kit/types.h"
#include "terminal/colour_map.h"
#include "terminal/terminal_backend.h"

namespace {

using namespace kit::literals;

using bench::CountingPty;

void put(kit::CellBuffer& b, int x, int y, std::string_view text, kit::Byte attr) {
  for (std::size_t i = 0; i < text.size() && x + static_cast<int>(i) <= kit::ScreenWidth; ++i) {
    b[(y - 1) * kit::ScreenWidth + x - 1 + static_cast<int>(i)] = {static_cast<kit::Byte>(text[i]), attr};
  }
}

// A log window with the menu bar over it and a page of Russian messages.
kit::CellBuffer typicalScreen() {
  kit::CellBuffer b{};
  b.fill({' ', 0x1E});
  put(b, 1, 1, "\xd5" + std::string(78, '\xcd') + "\xb8", 0x1B);
  for (int y = 2; y < 25; ++y) put(b, 1, y, "\xb3", 0x1B), put(b, 80, y, "\xb3", 0x1B);
  put(b, 1, 25, "\xd4" + std::string(78, '\xcd') + "\xbe", 0x1B);
  put(b, 2, 2, " Библиотека   Выбор тестов   Тестирование   Настройка   Выход "_866, 0x70);
  for (int y = 5; y < 24; ++y) put(b, 3, y, "Файл /home/user/tst.bib успешно загружен в систему"_866, 0x1E);
  return b;
}

// The log window one line on: every message moved up a row, a new one at the bottom.
kit::CellBuffer logScrolled(int by) {
  kit::CellBuffer b = typicalScreen();
  for (int y = 3; y < 24; ++y) {
    const int n = y + by;
    put(b, 3, y, "Строка "_866 + std::to_string(n) + " " + std::string(static_cast<std::size_t>(n * 7 % 50), static_cast<char>('a' + n % 26)), 0x1E);
  }
  return b;
}

kit::CellBuffer pickList(bool firstSelected) {
  kit::CellBuffer b = typicalScreen();
  put(b, 10, 8, "Test number one     ", firstSelected ? 0x70 : 0x1E);
  put(b, 10, 9, "Test number two     ", firstSelected ? 0x1E : 0x70);
  return b;
}

terminal::TerminalOptions onPty(const CountingPty& pty) {
  return {pty.slave(), pty.slave(), "xterm-256color", false, ""};
}

// The cells as a terminal shows them, for the baseline.
bench::PlainScreen plain(const kit::CellBuffer& b) {
  bench::PlainScreen out;
  for (const kit::Cell& c : b) {
    bench::PlainCell p;
    p.text = kit::cp866::glyphsToUtf8(std::string(1, static_cast<char>(c.ch)));
    p.fg = terminal::ansiColour(c.attr & 0x0F);
    p.bg = terminal::ansiColour((c.attr >> 4) & 0x07);
    p.blink = (c.attr & 0x80) != 0;
    out.push_back(p);
  }
  return out;
}

void reportBytes(benchmark::State& state, std::size_t bytes, double baselineBytes) {
  const double perOp = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["bytes"] = perOp;
  state.counters["ncurses_bytes"] = baselineBytes;
  state.counters["bytes/ncurses"] = perOp / baselineBytes;
  state.SetLabel(bench::markText("bytes/ncurses", perOp / baselineBytes, 1));
}

void FullRepaint(benchmark::State& state) {
  CountingPty pty;
  terminal::TerminalBackend backend(onPty(pty));
  const kit::CellBuffer screen = typicalScreen();
  const kit::CursorState cursor{1, 1, false};
  backend.present(screen, cursor);
  const std::size_t before = pty.settle();
  for (auto _ : state) {
    backend.invalidate();
    backend.present(screen, cursor);
  }
  const std::size_t bytes = pty.settle() - before;
  bench::NcursesRenderer ncurses;
  ncurses.draw(plain(screen));
  reportBytes(state, bytes, static_cast<double>(ncurses.repaint(plain(screen))));
}
BENCHMARK(FullRepaint);

void HighlightMove(benchmark::State& state) {
  CountingPty pty;
  terminal::TerminalBackend backend(onPty(pty));
  const kit::CellBuffer first = pickList(true), second = pickList(false);
  const kit::CursorState cursor{1, 1, false};
  backend.present(first, cursor);
  const std::size_t before = pty.settle();
  bool onFirst = true;
  for (auto _ : state) {
    onFirst = !onFirst;
    backend.present(onFirst ? first : second, cursor);
  }
  const std::size_t bytes = pty.settle() - before;
  bench::NcursesRenderer ncurses;
  ncurses.draw(plain(first));
  const std::size_t there = ncurses.draw(plain(second)), back = ncurses.draw(plain(first));
  reportBytes(state, bytes, static_cast<double>(there + back) / 2);
}
BENCHMARK(HighlightMove);

// One more message in a full log window: the window's text scrolls a line.
void LogLineScroll(benchmark::State& state) {
  CountingPty pty;
  terminal::TerminalBackend backend(onPty(pty));
  const kit::CursorState cursor{1, 1, false};
  int by = 0;
  backend.present(logScrolled(by), cursor);
  const std::size_t before = pty.settle();
  std::vector<kit::CellBuffer> screens;
  for (int i = 0; i < 100; ++i) screens.push_back(logScrolled(i + 1));
  for (auto _ : state) backend.present(screens[static_cast<std::size_t>(by++ % 100)], cursor);
  const std::size_t bytes = pty.settle() - before;
  bench::NcursesRenderer ncurses;
  ncurses.draw(plain(logScrolled(0)));
  std::size_t baseline = 0;
  for (int i = 0; i < by; ++i) baseline += ncurses.draw(plain(screens[static_cast<std::size_t>(i % 100)]));
  reportBytes(state, bytes, static_cast<double>(baseline) / by);
}
BENCHMARK(LogLineScroll)->Iterations(99);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return bench::anyMarkMissed() ? 1 : 0;
}
