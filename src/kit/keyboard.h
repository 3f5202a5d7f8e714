// The keyboard unit: keys, mouse presses, delays that watch for Ctrl+C, and
// break checking. The input half of the kit. A wait presents the screen
// first, so what the user answers is what is shown, unless more keys are
// already waiting: their frames would be overtaken, so only the frame after
// the last of them is presented (typeahead).
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "kit/backend.h"
#include "kit/keys.h"
#include "kit/screen.h"
#include "kit/services.h"

namespace kit {

// Ctrl+C (character 3) read while BreakCheck is on: the program must end.
class BreakRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "break requested"; }
};

class Keyboard {
 public:
  Keyboard(Input& input, Screen& screen, Clock& clock);

  // Keys only; mouse presses are dropped.
  KeyWord waitKey();
  // The character of the next key; for a key without one, 0 and the scan
  // code at the next call. Ctrl+C gives 3.
  Byte waitChar();
  // A key or a mouse press (for the mouse unit).
  InputEvent waitEvent();
  // The same, waiting at most ms; nothing when the time ran out (a screen
  // that refreshes itself between keys).
  std::optional<InputEvent> waitEventFor(int ms);
  // Presents, then waits. While BreakCheck is on the wait watches the keys:
  // a Ctrl+C typed meanwhile throws BreakRequested at once, and the other
  // keys and presses stay queued, in order, for the reads to come. With the
  // checking off it is the screen's pause. Either way a request to end the
  // program is answered here, as at any input wait.
  void delayMs(int ms);

  // A key or press already typed and not yet read (typed ahead).
  bool keysWaiting();

  bool breakCheck() const { return breakCheck_; }
  void setBreakCheck(bool on) { breakCheck_ = on; }

  bool hasMouse() const { return input_.hasMouse(); }

  // Sees every key and press before the reader does; true when it took the
  // event itself (F1 help, kit/help.h), which is then not returned.
  using KeyFilter = std::function<bool(const InputEvent&)>;
  void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

 private:
  InputEvent nextEvent();
  InputEvent nextUnfilteredEvent();
  void watchedDelay(int ms);
  bool isBreak(const InputEvent& e) const { return !e.mouse && breakCheck_ && keyChar(e.key) == 3; }

  Input& input_;
  Screen& screen_;
  Clock& clock_;
  bool breakCheck_ = true;
  std::optional<Byte> pendingScan_;
  std::deque<InputEvent> typedDuringDelay_;
  KeyFilter keyFilter_;
};

}  // namespace kit
