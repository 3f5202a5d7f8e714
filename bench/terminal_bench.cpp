// What the terminal backend writes into a pseudo-terminal: the bytes and time
// of a full repaint of a typical screen, and of moving a pick-list highlight
// between two 20-cell items. Limits: 8 KB and 100 bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "counting_pty.h"
#include "kit/cp866.h"
#include "kit/types.h"
#include "terminal/terminal_backend.h"

namespace {

using namespace kit::literals;

constexpr std::size_t FullRepaintLimit = 8 * 1024;
constexpr std::size_t HighlightMoveLimit = 100;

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
  return {pty.slave(), pty.slave(), "xterm-256color", false};
}

void reportBytes(benchmark::State& state, std::size_t bytes, std::size_t limit) {
  const double perOp = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["bytes"] = perOp;
  if (perOp > static_cast<double>(limit)) state.SkipWithError("more bytes than the limit");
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
  reportBytes(state, pty.settle() - before, FullRepaintLimit);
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
  reportBytes(state, pty.settle() - before, HighlightMoveLimit);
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
  state.counters["bytes"] = static_cast<double>(pty.settle() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(LogLineScroll)->Iterations(99);

}  // namespace

BENCHMARK_MAIN();
