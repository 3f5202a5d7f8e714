/*
 * Builds the text shown while the window is too small and turns the keys typed meanwhile into
 * outcomes for the backend. Both halves share asking_: take() sets or clears it and returns
 * Changed, so that the caller draws notice() again, whose last two lines depend on it.
 */
#include "terminal/small_terminal.h"

#include <string>

#include "kit/cp866.h"
#include "kit/keys.h"
#include "kit/strings.h"

namespace terminal {
namespace {

using namespace kit::literals;

kit::Text size(int columns, int rows) {
  return kit::numberToText(columns) + " x " + kit::numberToText(rows);
}

// "Y" and "N" on either layout (Н and Т share their keys).
bool isYes(kit::Byte c) { return c == 'y' || c == 'Y' || c == 0xAD || c == 0x8D; }
bool isNo(kit::Byte c) { return c == 'n' || c == 'N' || c == 0xE2 || c == 0x92; }

}  // namespace

std::vector<kit::Text> SmallTerminal::notice(int columns, int rows) const {
  std::vector<kit::Text> lines{
      "Увеличьте окно терминала до 80 x 25"_866,
      "Сейчас: "_866 + size(columns, rows),
      "Enlarge the terminal window to 80 x 25",
      "Now: " + size(columns, rows),
      kit::Text(),
  };
  if (asking_) {
    lines.push_back("Вы хотите уйти? Y/N"_866);
    lines.push_back("Leave the program? Y/N");
  } else {
    lines.push_back("Ctrl+C - прервать работу / break off"_866);
    lines.push_back("Alt+X - выход / leave"_866);
  }
  return lines;
}

SmallTerminal::Outcome SmallTerminal::take(const kit::InputEvent& e) {
  if (e.mouse) return Outcome::None;
  // Tested before asking_, so Ctrl+C breaks off even while the exit question is open.
  if (e.key == kit::key::CtrlC) return Outcome::Break;
  if (!asking_) {
    if (e.key != kit::key::AltX) return Outcome::None;
    asking_ = true;
    return Outcome::Changed;
  }
  const kit::Byte c = kit::keyChar(e.key);
  // A yes leaves asking_ set; only a no, Esc or reset() closes the question.
  if (isYes(c)) return Outcome::Exit;
  if (isNo(c) || e.key == kit::key::Esc) {
    asking_ = false;
    return Outcome::Changed;
  }
  return Outcome::None;
}

}  // namespace terminal
