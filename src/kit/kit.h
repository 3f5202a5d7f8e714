// The whole screen kit, built over one backend and the platform services.
#pragma once

#include "kit/backend.h"
#include "kit/editor.h"
#include "kit/help.h"
#include "kit/keyboard.h"
#include "kit/menus.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/services.h"
#include "kit/windows.h"

namespace kit {

struct KitServices {
  Backend& backend;
  Clock& clock;
  Memory& memory;
  Sound& sound;
};

class Kit {
 public:
  explicit Kit(const KitServices& s)
      : clock(s.clock), memory(s.memory), sound(s.sound), screen(s.backend, s.clock, s.memory),
        keyboard(s.backend, screen, s.clock), mouse(keyboard), windows(screen, s.memory, s.sound),
        menus(screen, keyboard, s.memory), editor(screen, keyboard, mouse), help(keyboard) {}

  Clock& clock;
  Memory& memory;
  Sound& sound;
  Screen screen;
  Keyboard keyboard;
  Mouse mouse;
  Windows windows;
  Menus menus;
  LineEditor editor;
  Help help;  // F1 in every place the program names
};

}  // namespace kit
