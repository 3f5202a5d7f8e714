#include "ui/choice_dialog.h"

#include <array>
#include <optional>

#include "ui/case866.h"

namespace ui {

namespace {

constexpr std::array<std::string_view, 2> ChoiceTexts{"Yes", " No"};
constexpr kit::Byte EnterChar = 13, EscChar = 27;

// The first capital (A-Z or a Cyrillic capital) among the first three characters.
std::optional<kit::Byte> hotKey(std::string_view text) {
  for (std::size_t i = 0; i < text.size() && i < 3; ++i) {
    const auto c = static_cast<kit::Byte>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 128 && c <= 159)) return c;
  }
  return std::nullopt;
}

// The style settings off around the creation, then back as they were.
bool createDialogWindow(kit::Windows& windows, kit::WindowHandle& handle, int x, int y,
                        kit::Byte normalAttr) {
  const kit::WindowStyle saved = windows.style;
  windows.style.shadowOn = false;
  windows.style.explodeOn = false;
  windows.style.explodeSound = false;
  kit::WindowSpec spec;
  spec.frame = kit::Rect{x, y, x + 5, y};
  spec.framed = false;
  spec.clearOnShow = true;
  spec.bodyAttr = spec.frameAttr = spec.headerAttr = normalAttr;
  const bool made = windows.create(handle, spec);
  windows.style = saved;
  return made;
}

class Dialog {
 public:
  Dialog(kit::Screen& screen, int x, int y, kit::Byte normal, kit::Byte selected)
      : screen_(screen), x_(x), y_(y), normal_(normal), selected_(selected) {}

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
      kit::Byte c = screen_.waitChar();
      const kit::Byte upper = upperCase866(c);
      for (int k = 1; k <= 2; ++k) {
        if (hotKey(ChoiceTexts[k - 1]) == upper) {
          choice = k;
          c = EnterChar;
        }
      }
      if (c == 0) choice = afterScanCode(screen_.waitChar(), choice);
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
      case kit::scan::Right: return 3 - choice;
      case kit::scan::Home: return 1;
      case kit::scan::End: return 2;
      default: return choice;
    }
  }

  kit::Screen& screen_;
  int x_, y_;
  kit::Byte normal_, selected_;
};

}  // namespace

int choiceDialog(kit::Kit& kit, int x, int y, kit::Byte normalAttr, kit::Byte selectedAttr,
                 int initialChoice) {
  kit::WindowHandle handle = kit::NoWindow;
  if (!createDialogWindow(kit.windows, handle, x, y, normalAttr)) return choice::Escaped;
  kit.windows.show(handle);
  kit.screen.cursorHidden();
  const int start = initialChoice == choice::Yes ? choice::Yes : choice::No;
  const int result = Dialog(kit.screen, x, y, normalAttr, selectedAttr).run(start);
  kit.windows.destroy(kit.windows.hideTop());
  return result;
}

}  // namespace ui
