/*
 * Puts up a small unframed window, draws two answers side by side and reads keys until one is
 * taken or Esc comes. choiceDialog makes and shows the window, hides the cursor and hands over to
 * a Dialog, whose run owns the key loop and repaints after each key. The answer travels as 1 or 2,
 * with 0 kept for leaving without one. The window has to be up before run draws in it.
 */
#include "ui/choice_dialog.h"

#include <array>
#include <optional>

#include "kit/case866.h"
#include "kit/kit.h"
#include "kit/plain_style.h"
#include "kit/scoped_window.h"

namespace ui {

namespace {

// Both texts are three characters wide, so the second starts at x + 3 and together they fill x to
// x + 5.
constexpr std::array<std::string_view, 2> ChoiceTexts{"Yes", " No"};
constexpr kit::Byte EnterChar = 13, EscChar = 27;

// The first capital (A-Z or a Cyrillic capital) among the first three characters.
std::optional<kit::Byte> hotKey(std::string_view text) {
  // The blank in " No" is passed over to reach N; "Yes" gives Y at once.
  for (std::size_t i = 0; i < text.size() && i < 3; ++i) {
    const auto c = static_cast<kit::Byte>(text[i]);
    if (kit::isCapital866(c)) return c;
  }
  return std::nullopt;
}

kit::WindowLayout dialogLayout(int x, int y, kit::Byte normalAttr) {
  kit::WindowLayout layout;
  layout.frame = kit::Rect{x, y, x + 5, y};
  layout.framed = false;
  layout.clearOnShow = true;
  layout.bodyAttr = layout.frameAttr = layout.headerAttr = normalAttr;
  return layout;
}

class Dialog {
 public:
  Dialog(kit::Kit& kit, int x, int y, kit::Byte normal, kit::Byte selected)
      : screen_(kit.screen), keyboard_(kit.keyboard), x_(x), y_(y), normal_(normal),
        selected_(selected) {}

  void draw(int choice, kit::Byte attr) {
    screen_.writeAt(ChoiceTexts[choice - 1], y_, x_ + 3 * (choice - 1), attr);
  }

  // Runs the keys until Enter or Esc; returns the choice or 0 for Esc.
  int run(int choice) {
    draw(1, normal_);
    draw(2, normal_);
    draw(choice, selected_);
    for (;;) {
      const int previous = choice;
      kit::Byte c = keyboard_.waitChar();
      const kit::Byte upper = kit::upperCase866(c);
      for (int k = 1; k <= 2; ++k) {
        if (hotKey(ChoiceTexts[k - 1]) == upper) {
          choice = k;
          // Acting as Enter takes the key through the redraw below, so the answer is highlighted
          // before run returns it.
          c = EnterChar;
        }
      }
      // A zero character announces a scan code, which takes a second read.
      if (c == 0) choice = afterScanCode(keyboard_.waitChar(), choice);
      // The old answer goes first: when both are the same, the highlight must be painted last.
      draw(previous, normal_);
      draw(choice, selected_);
      if (c == EnterChar) return choice;
      if (c == EscChar) return choice::Escaped;
    }
  }

 private:
  static int afterScanCode(kit::Byte scan, int choice) {
    switch (scan) {
      case kit::scan::Left:
      // Swaps the answers: 3 - 1 = 2 and 3 - 2 = 1.
      case kit::scan::Right: return 3 - choice;
      case kit::scan::Home: return 1;
      case kit::scan::End: return 2;
      default: return choice;
    }
  }

  kit::Screen& screen_;
  kit::Keyboard& keyboard_;
  int x_, y_;
  kit::Byte normal_, selected_;
};

}  // namespace

int choiceDialog(kit::Kit& kit, int x, int y, kit::Byte normalAttr, kit::Byte selectedAttr,
                 int initialChoice) {
  // Off the screen and freed however the wait ends (a break key included).
  std::optional<kit::ScopedWindow> window;
  {
    const kit::PlainStyle plain(kit.windows);  // no shadow or growing, whatever the style says
    window.emplace(kit.windows, dialogLayout(x, y, normalAttr));
  }
  if (!window->show()) return choice::Escaped;
  kit.screen.cursorHidden();
  // Any value but 1, 0 included, starts on " No".
  const int start = initialChoice == choice::Yes ? choice::Yes : choice::No;
  return Dialog(kit, x, y, normalAttr, selectedAttr).run(start);
}

}  // namespace ui
