// A small program over the real terminal backend for the end-to-end tests:
// it draws a fixed screen through the kit and shows every key word and mouse
// press it receives. Keys that end it: "q" a normal end, "e" a run-time error,
// Ctrl+C (break checking is on) a break; SIGTERM ends it from outside.
#include <cstdio>
#include <string>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/keyboard.h"
#include "kit/screen.h"
#include "kit/system_services.h"
#include "terminal/terminal_backend.h"

namespace {

using namespace kit::literals;

std::string hex4(kit::KeyWord k) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(k));
  return buf;
}

// The fixed screen: a frame with a Cyrillic header, the arrow glyphs 0x1A and
// 0x1B, the 16 colours as text and as background, and a blinking cell.
void drawFixedScreen(kit::Screen& s) {
  s.setCurrentAttr(0x07);
  s.clearWindow();
  s.setFrameChars(kit::DoubleFrame);
  s.drawBox(1, 1, 80, 25, 0x1F, 0x1E, " Проба терминала "_866);
  s.writeAt("Стрелки: \x1a \x1b"_866, 3, 3, 0x07);
  for (int c = 0; c < 16; ++c) {
    s.writeAt("#", 5, 3 + c, static_cast<kit::Byte>(c));               // colour c on black
    s.writeAt(" ", 6, 3 + c, static_cast<kit::Byte>(c << 4 & 0x70));   // background c & 7
  }
  s.writeAt("*", 7, 3, 0x8E);  // blinking yellow on black
  s.writeAt("Клавиша:"_866, 10, 3, 0x07);
  s.writeAt("Мышь:"_866, 11, 3, 0x07);
  s.moveCursorScreen(3, 12);
}

void showEvent(kit::Screen& s, const kit::InputEvent& e) {
  if (e.mouse) {
    const std::string where = hex4(e.key) + " " + std::to_string(e.x) + "," + std::to_string(e.y);
    s.writeAt(where + "          ", 11, 12, 0x0F);
  } else {
    s.writeAt(hex4(e.key), 10, 12, 0x0F);
  }
}

int run(terminal::TerminalBackend& backend) {
  kit::SystemClock clock;
  kit::SystemMemory memory;
  kit::Screen screen(backend, clock, memory);
  kit::Keyboard keyboard(backend, screen, clock);
  drawFixedScreen(screen);
  try {
    for (;;) {
      const kit::InputEvent e = keyboard.waitEvent();
      showEvent(screen, e);
      if (e.key == kit::makeKey(0x10, 'q')) break;
      if (e.key == kit::makeKey(0x12, 'e')) kit::throwRunTimeError(ENOENT, false, "probe error");
    }
  } catch (const kit::RunTimeError& err) {
    // As the program's emergency exit does: the last screen, then the error.
    backend.writeScreen(screen.cells());
    backend.writeLine("Ошибка "_866 + std::to_string(err.code()));
    return err.code();
  } catch (const kit::BreakRequested&) {
    backend.writeLine("Прервано"_866);
    return 0;
  }
  backend.writeLine("Проба окончена"_866);
  return 0;
}

}  // namespace

int main() {
  try {
    terminal::TerminalBackend backend;
    return run(backend);
  } catch (const terminal::TerminalSignal& s) {
    // The backend has been destroyed on the way here: the terminal is back.
    s.reraise();
  }
}
