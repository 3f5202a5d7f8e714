// The editor unit: a one-line field editor.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "kit/types.h"

namespace kit {

class LineEditor {
 public:
  LineEditor(Screen& screen, Keyboard& keyboard, Mouse& mouse);

  // On at start: the cursor starts after the text; off: on its first character.
  bool editCursorAtEnd = true;
  // On: a letter typed into a full text field beeps (off, the design: it is
  // ignored). A letter code page 866 cannot hold beeps in any field.
  bool beepWhenFull = false;

  void editText(std::string_view prompt, int row, int column, int maxLength, Byte promptAttr,
                Byte textAttr, Byte controlAttr, bool& escaped, Text& text);
  // A minimum equal to the maximum stands for 0..65535.
  void editNumber(std::string_view prompt, int row, int column, int width, Byte promptAttr,
                  Byte textAttr, long minimum, long maximum, bool& escaped, std::uint16_t& value);

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  Mouse& mouse_;
};

}  // namespace kit
