// What the kit needs from a display device: the terminal backend and the
// headless test backend both implement this.
#pragma once

#include <optional>

#include "kit/keys.h"
#include "kit/types.h"

namespace kit {

// A key press, or a mouse button press at a 1-based screen cell.
struct InputEvent {
  KeyWord key = 0;
  bool mouse = false;  // key is then one of the scan::Mouse* codes with character 0
  int x = 0, y = 0;
};

struct CursorState {
  int x = 1, y = 1;  // absolute, 1-based
  bool visible = true;
};

// The output side of a device: nothing here ever throws an input event, so
// drawing and pausing are safe anywhere, destructors included.
class Display {
 public:
  virtual ~Display() = default;
  // Shows the cell buffer and the cursor. Cheap when nothing changed.
  virtual void present(const CellBuffer& cells, const CursorState& cursor) = 0;
  virtual void beep() = 0;
  // Sleeps. Never throws: a request to end the program cuts the pause short
  // and is answered at the next input wait.
  virtual void sleepMs(int ms) = 0;
  // True when a frame presented now would be overtaken before it is seen:
  // a key is already waiting, or the device has not yet shown what it was
  // given (a slow link), or nothing drawn is seen at all (a terminal too
  // small for the screen). Never reads, never blocks, never throws.
  virtual bool behind() = 0;
};

// The input side: keys, presses, and the requests to end that come with them.
class Input {
 public:
  virtual ~Input() = default;
  // Waits for the next key or mouse press; timeoutMs < 0 waits for ever.
  // Returns nothing when the time ran out.
  virtual std::optional<InputEvent> waitInput(int timeoutMs) = 0;
  // True when a key or press is already waiting (never blocks).
  virtual bool inputPending() = 0;
  // Whether a mouse answers (the terminal reports presses).
  virtual bool hasMouse() const = 0;
};

// A whole device: the terminal backend and the headless test backend.
class Backend : public Display, public Input {};

}  // namespace kit
