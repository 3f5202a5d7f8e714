/*
 * Runs a one-line input field for text or for a 16-bit number. Each round of a call draws the
 * field, waits for one key and hands it to the field, until the key accepts or escapes. The edit
 * works on a private copy, so the caller's text or number changes only on acceptance, while the
 * escaped flag is set on both normal ways out. The number variant also parses and range-checks
 * what was accepted and goes on editing when that fails.
 */
#include "kit/editor.h"

#include <algorithm>

#include "kit/menu_cursor.h"
#include "kit/strings.h"

namespace kit {
namespace {

constexpr Byte CtrlBreak = 3;
constexpr Byte RestoreKey = 18;  // Ctrl+R: back to the text the edit started with
constexpr std::string_view InvalidNumber = "Invalid number. Press any key...";
constexpr int BeepLimit = 32;  // fields this wide (with the prompt) beep instead

bool isBlank(char c) { return c == ' '; }

// The pointer stays hidden while the field is edited.
class MouseHider {
 public:
  // The shown state is read before hide() changes it, so a pointer that was already hidden stays
  // hidden afterwards. The destructor also runs when waitKey throws, for example on
  // BreakRequested.
  explicit MouseHider(Mouse& m) : mouse_(m), wasShown_(m.shown()) { mouse_.hide(); }
  ~MouseHider() {
    if (wasShown_) mouse_.show();
  }
  MouseHider(const MouseHider&) = delete;
  MouseHider& operator=(const MouseHider&) = delete;

 private:
  Mouse& mouse_;
  bool wasShown_;
};

enum class Outcome { Editing, Accepted, Escaped };

// One edit of a text in a field of maxLength + 1 columns. A text longer than
// the field scrolls, so a long starting text is kept whole.
class Field {
 public:
  Field(Screen& screen, int row, int column, int maxLength, Byte textAttr, Byte controlAttr,
        std::string_view start, bool cursorAtEnd, bool beepWhenFull = false)
      : screen_(screen), row_(row), column_(column), max_(std::clamp(maxLength, 0, 255)),
        textAttr_(textAttr), controlAttr_(controlAttr), start_(start), text_(start),
        cursorAtEnd_(cursorAtEnd), beepWhenFull_(beepWhenFull) {
    pos_ = startPosition();
  }

  const Text& text() const { return text_; }

  Outcome handle(KeyWord k) {
    // Any key uses up the first-key state. With "abc" in the field, typing x at once leaves "x",
    // but Left and then x gives "abxc" when the cursor began at the end.
    const bool firstKey = first_;
    first_ = false;
    const Byte ch = keyChar(k);
    if (ch == 13) return Outcome::Accepted;
    if (ch == 27 || ch == CtrlBreak) return Outcome::Escaped;
    if (ch >= 32 && ch != 127) {
      if (firstKey) {
        text_.clear();
        pos_ = 0;
      }
      type(static_cast<char>(ch));
    } else if (ch == 8) {
      if (pos_ > 0) text_.erase(--pos_, 1);
    } else if (ch == RestoreKey) {
      text_ = start_;
      pos_ = startPosition();
    } else if (ch == 0) {
      handleScan(keyScan(k));
    }
    return Outcome::Editing;
  }

  // Shows the text being edited, scrolled so the cursor stays in the field.
  void draw() {
    const std::size_t width = max_ + 1;
    if (pos_ < scroll_) scroll_ = pos_;
    // Both bounds keep pos_ inside the window of max_ + 1 columns. With max_ 10, width is 11, so
    // pos_ 15 from scroll_ 0 gives scroll_ 5 and the cursor stands in the last column.
    if (pos_ >= scroll_ + width) scroll_ = pos_ - width + 1;
    drawFrom(text_, scroll_);
    screen_.moveCursorScreen(std::min(column_ + static_cast<int>(pos_ - scroll_), ScreenWidth),
                             row_);
  }

  // Shows a final text from its start.
  void show(std::string_view text) { drawFrom(text, 0); }

 private:
  std::size_t startPosition() const { return cursorAtEnd_ ? text_.size() : 0; }

  void type(char c) {
    // Overwriting never lengthens the text, so it works even when the text is at or over max_. At
    // the end of the text overwrite mode appends, under the same limit as inserting.
    if (!insert_ && pos_ < text_.size()) {
      text_[pos_++] = c;
    } else if (text_.size() < static_cast<std::size_t>(max_)) {
      text_.insert(pos_++, 1, c);
    } else if (beepWhenFull_) {
      screen_.write("\a");
    }
  }

  void handleScan(Byte sc) {
    switch (sc) {
      case scan::NotInCodePage: screen_.write("\a"); break;
      // The comparison counts as 0 or 1, so the unsigned position cannot wrap below zero.
      case scan::Left: pos_ -= pos_ > 0; break;
      case scan::Right: pos_ += pos_ < text_.size(); break;
      case scan::Home: pos_ = 0; break;
      case scan::End: pos_ = text_.size(); break;
      case scan::CtrlLeft: pos_ = previousWord(); break;
      case scan::CtrlRight: pos_ = nextWord(); break;
      case scan::Del:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        break;
      case scan::Ins: insert_ = !insert_; break;
      default: break;
    }
  }

  // Blanks to the left are skipped first, then the word before them: in "ab cd", position 3 goes
  // to 0.
  std::size_t previousWord() const {
    std::size_t p = pos_;
    while (p > 0 && isBlank(text_[p - 1])) --p;
    while (p > 0 && !isBlank(text_[p - 1])) --p;
    return p;
  }

  std::size_t nextWord() const {
    std::size_t p = pos_;
    while (p < text_.size() && !isBlank(text_[p])) ++p;
    while (p < text_.size() && isBlank(text_[p])) ++p;
    return p;
  }

  void drawFrom(std::string_view text, std::size_t offset) {
    // The loop includes max_ and writes blanks past the end of the text, which wipes what a longer
    // text left there.
    for (int i = 0; i <= max_; ++i) {
      const std::size_t index = offset + static_cast<std::size_t>(i);
      Cell cell{' ', textAttr_};
      if (index < text.size()) {
        const auto c = static_cast<Byte>(text[index]);
        // Control bytes appear as their letter in the control colour: byte 3 becomes 67, "C".
        cell = c < 32 ? Cell{static_cast<Byte>(c + 64), controlAttr_} : Cell{c, textAttr_};
      }
      screen_.setCell(column_ + i, row_, cell);
    }
  }

  Screen& screen_;
  int row_, column_, max_;
  Byte textAttr_, controlAttr_;
  Text start_, text_;
  bool cursorAtEnd_;
  std::size_t pos_ = 0, scroll_ = 0;
  bool beepWhenFull_;
  bool insert_ = true;
  bool first_ = true;
};

}  // namespace

LineEditor::LineEditor(Screen& screen, Keyboard& keyboard, Mouse& mouse)
    : screen_(screen), keyboard_(keyboard), mouse_(mouse) {}

void LineEditor::editText(std::string_view prompt, int row, int column, int maxLength,
                          Byte promptAttr, Byte textAttr, Byte controlAttr, bool& escaped,
                          Text& text) {
  const MouseHider pointer(mouse_);
  const CursorKeeper cursor(screen_);
  screen_.cursorNormal();
  screen_.writeAt(prompt, row, column, promptAttr);
  const int fieldColumn = column + static_cast<int>(prompt.size());
  Field field(screen_, row, fieldColumn, maxLength, textAttr, controlAttr, text, editCursorAtEnd, beepWhenFull);
  for (;;) {
    field.draw();
    const Outcome outcome = field.handle(keyboard_.waitKey());
    if (outcome == Outcome::Escaped) {
      escaped = true;
      field.show(text);
      return;
    }
    if (outcome == Outcome::Accepted) {
      escaped = false;
      text = trim(field.text());
      field.show(text);
      return;
    }
  }
}

void LineEditor::editNumber(std::string_view prompt, int row, int column, int width,
                            Byte promptAttr, Byte textAttr, long minimum, long maximum,
                            bool& escaped, std::uint16_t& value) {
  // The value is 16-bit unsigned, so a wider range could only wrap.
  const long low = minimum == maximum ? 0 : std::max(minimum, 0L);
  // Limits of -5 and 100000 become 0 and 65535, so the cast to 16 bits below cannot lose anything.
  const long high = minimum == maximum ? 65535 : std::min(maximum, 65535L);
  const MouseHider pointer(mouse_);
  const CursorKeeper cursor(screen_);
  screen_.cursorNormal();
  screen_.writeAt(prompt, row, column, promptAttr);
  const int promptLength = static_cast<int>(prompt.size());
  const Text old = numberToText(value);
  Field field(screen_, row, column + promptLength, width, textAttr, textAttr, old,
              editCursorAtEnd);
  for (;;) {
    field.draw();
    const Outcome outcome = field.handle(keyboard_.waitKey());
    if (outcome == Outcome::Escaped) {
      escaped = true;
      field.show(padRight(old, width));
      return;
    }
    if (outcome != Outcome::Accepted) continue;
    const Text typed = trim(field.text());
    // Text that does not parse and a number out of range are both refused, leaving value as it was
    // and the typed text in the field for correction.
    if (const auto n = parseNumber(typed); n && *n >= low && *n <= high) {
      escaped = false;
      value = static_cast<std::uint16_t>(*n);
      field.show(typed);
      return;
    }
    // The extra column is the field's own spare one for the cursor. The message is 32 characters
    // long, so it is shown only where the span is wider than that.
    const int span = width + promptLength + 1;
    if (span <= BeepLimit) {
      screen_.write("\a");
    } else {
      screen_.writeAt(padRight(InvalidNumber, span), row, column, textAttr);
      screen_.cursorHidden();
      // This key only dismisses the message; the field never gets it.
      keyboard_.waitKey();
      screen_.cursorNormal();
      // The message covered prompt and field alike; the field is redrawn at the top of the loop,
      // so only the prompt is restored here.
      screen_.writeAt(prompt, row, column, promptAttr);
    }
  }
}

}  // namespace kit
