/*
 * Runs the key loop of one question, redrawing the bar as keys move the highlight. A character
 * that matches an item's key is turned into Enter, so both ways of choosing leave through the same
 * exit.
 */
#include "testing/choose_answer.h"

#include <optional>

#include "kit/keys.h"

namespace testrun {

namespace {

constexpr kit::Byte EnterChar = 13, EscChar = 27;

// The first item whose key is the character, if any.
std::optional<std::size_t> itemOfChar(const std::vector<BarItem>& items, kit::Byte ch) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].key == ch) return i;
  }
  return std::nullopt;
}

// The highlight after an extended key; other keys leave it.
std::size_t moved(std::size_t at, std::size_t count, kit::Byte scanCode) {
  // Needs a count of at least 1, as count - 1 would wrap around at 0.
  switch (scanCode) {
    case kit::scan::Left: return at == 0 ? count - 1 : at - 1;
    case kit::scan::Right: return at + 1 == count ? 0 : at + 1;
    case kit::scan::Home: return 0;
    case kit::scan::End: return count - 1;
    default: return at;
  }
}

}  // namespace

kit::Byte ChooseAnswer(kit::Kit& kit, std::uint8_t count, const Answers& answers,
                       BarColours colours) {
  auto& screen = kit.screen;
  AnswerBar bar(screen, barItems(count, answers), colours);
  const auto& items = bar.items();
  std::size_t highlighted = 0;
  bar.draw(highlighted);
  kit::Byte ch = 0;
  do {
    const kit::KeyWord key = kit.keyboard.waitKey();
    // A zero character marks an extended key, told apart by its scan code.
    ch = kit::keyChar(key);
    // Jumps to the loop condition, so Enter and Esc still end a question without items.
    if (items.empty()) continue;
    if (ch != 0) {
      if (const auto hit = itemOfChar(items, ch)) {
        highlighted = *hit;
        ch = EnterChar;
      }
    } else {
      highlighted = moved(highlighted, items.size(), kit::keyScan(key));
    }
    bar.draw(highlighted);
  } while (ch != EnterChar && ch != EscChar);

  if (ch == EscChar) return Interrupted;
  screen.clearWindow();
  if (items.empty()) return EndWithoutAnswer;
  screen.write(items[highlighted].text);
  // Counted from 1, since 0 already means Interrupted.
  return static_cast<kit::Byte>(highlighted + 1);
}

}  // namespace testrun
