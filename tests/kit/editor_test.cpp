// The one-line editor: the text it returns for a run of keys, what the field
// shows, and how EditNumber refuses a number.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

using namespace kit::literals;
using headless::HeadlessBackend;
using headless::HeadlessKit;
using headless::ScriptExhausted;

// No name lookup is needed for this key: script() takes "CtrlR" itself before it asks keyByName.
constexpr KeyWord CtrlR = makeKey(0x13, 18);
// Three different values, so that a cell's attribute tells whether the prompt, the text or a
// control character was drawn there.
constexpr Byte PromptAttr = 0x1B, TextAttr = 0x1F, ControlAttr = 0x1C;

// Key names separated by blanks; 'quoted' text is typed as it stands.
void script(HeadlessBackend& b, std::string_view s) {
  // Each branch takes what it has read off the front of s, which is how the loop comes to its end.
  while (!s.empty()) {
    if (s.front() == ' ') {
      s.remove_prefix(1);
    } else if (s.front() == '\'') {
      // A quoted run must be closed, and cannot hold a quote itself. For "'X' Enter" end is 2: one
      // character is typed and three are removed.
      const auto end = s.find('\'', 1);
      b.type(s.substr(1, end - 1));
      s.remove_prefix(end + 1);
    } else {
      // A name runs to the next blank or, for the last one, to the end of the string, so a quoted
      // text after a name needs a blank between them.
      const std::string_view name = s.substr(0, s.find(' '));
      const KeyWord k = name == "CtrlR" ? CtrlR : headless::keyByName(name);
      // Zero is keyByName's answer to an unknown name. Throwing makes a misspelt key fail the
      // test; the callers catch only ScriptExhausted, and call script() outside their try.
      if (k == 0) throw std::invalid_argument(std::string(name));
      b.key(k);
      s.remove_prefix(name.size());
    }
  }
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dots show where a field ends: a cell the editor did not draw still reads as '.'.
    for (int y = 1; y <= ScreenHeight; ++y) hk.screen().writeAt(Text(ScreenWidth, '.'), y, 1, 7);
    // With the check off, Ctrl-C reaches the editor as a key and ends the edit as Esc does.
    hk.kit.keyboard.setBreakCheck(false);
  }
  LineEditor& editor() { return hk.kit.editor; }
  std::string shown(int x, int y, int n) const { return hk.backend.text(x, y, n); }

  // Edits text at row 5, column 10 after the prompt "Имя: " (field from 15).
  bool edit(std::string_view keys, Text& text, int maxLength = 10) {
    // The whole script is queued before the edit starts. If it ends without Enter or Esc, the
    // editor's next wait for a key throws, and false means "still editing". Tests use that to look
    // at a field in the middle of an edit.
    script(hk.backend, keys);
    try {
      editor().editText("Имя: "_866, 5, 10, maxLength, PromptAttr, TextAttr, ControlAttr, escaped,
                        text);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  bool number(std::string_view keys, std::uint16_t& value, long min, long max, int width = 6,
              std::string_view prompt = "") {
    script(hk.backend, keys);
    try {
      editor().editNumber(prompt, 7, 20, width, PromptAttr, TextAttr, min, max, escaped, value);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // Each test gets a fresh kit, but the cases inside one test share it, with its screen, its beep
  // count and the escaped flag.
  HeadlessKit hk;
  bool escaped = false;
};

struct TextCase {
  const char* start;
  const char* keys;
  int maxLength;
  const char* result;
  bool escaped;
};

// Editing starts in insert mode with the cursor at the end. In the row with two Ins keys, the
// first turns on overwriting, so "abcde" becomes "XYZde"; the second turns inserting on again, and
// 'W' is dropped because all 5 places are taken. In the CtrlR row two Backspaces leave "a", CtrlR
// brings back "abc" with the cursor at its end, and 'd' makes "abcd".
TEST_F(EditorTest, KeysGiveTheEditedText) {
  const std::vector<TextCase> cases{
      {"abc", "'x' Enter", 10, "x", false},  // the first printable key replaces the text
      {"abc", "End 'd' Enter", 10, "abcd", false},
      {"abc", "Left 'X' Enter", 10, "abXc", false},
      {"abc", "Home 'X' Enter", 10, "Xabc", false},
      {"abc", "Right 'd' Enter", 10, "abcd", false},  // Right stops at the end
      {"abc", "End 'defgh' Enter", 5, "abcde", false},  // insert stops at the maximum
      {"abc", "Home Ins 'XY' Enter", 10, "XYc", false},
      {"abcde", "Home Ins 'XYZ' Ins 'W' Enter", 5, "XYZde", false},  // full: no insert
      {"abc", "Backspace Enter", 10, "ab", false},
      {"abc", "Home Backspace Del Enter", 10, "bc", false},
      {"abc", "' x  ' Enter", 10, "x", false},  // trimmed
      {"one two three", "CtrlLeft 'X' Enter", 20, "one two Xthree", false},
      {"one two three", "CtrlLeft CtrlLeft 'X' Enter", 20, "one Xtwo three", false},
      {"one two three", "Home CtrlRight 'X' Enter", 20, "one Xtwo three", false},
      {"abc", "Backspace Backspace CtrlR 'd' Enter", 10, "abcd", false},
      {"abc", "'zz' Esc", 10, "abc", true},
      {"abc", "'zz' CtrlC", 10, "abc", true},  // Ctrl-Break with BreakCheck off
      {"a long file name", "Enter", 5, "a long file name", false},  // kept whole
  };
  for (const auto& c : cases) {
    Text text = c.start;
    ASSERT_TRUE(edit(c.keys, text, c.maxLength)) << c.keys;
    EXPECT_EQ(text, c.result) << c.start << " / " << c.keys;
    // A row that ends with Enter after one that ended with Esc shows that the flag is also set
    // back to false.
    EXPECT_EQ(escaped, c.escaped) << c.keys;
  }
}

TEST_F(EditorTest, FieldShowsPromptTextAndControlCharacters) {
  Text text = "a\x01z"_866;
  hk.screen().moveCursorScreen(70, 20);
  hk.screen().cursorHidden();
  // An empty script stops the edit at its first wait, with the field drawn and no key handled.
  ASSERT_FALSE(edit("", text, 6));
  // The prompt takes columns 10 to 14 and the field 15 to 21, one more than the maximum of 6,
  // which leaves room for the cursor behind a full text. Byte 1 is shown as 'A', 64 higher, and
  // column 22 is untouched.
  EXPECT_EQ(shown(10, 5, 13), "Имя: aAz    .");  // field of 7 columns after the prompt
  EXPECT_EQ(hk.backend.attr(10, 5), PromptAttr);
  EXPECT_EQ(hk.backend.attr(15, 5), TextAttr);
  EXPECT_EQ(hk.backend.attr(16, 5), ControlAttr);
  EXPECT_EQ(hk.backend.attr(21, 5), TextAttr);
  EXPECT_EQ(hk.backend.shownCursor().x, 18);
  EXPECT_TRUE(hk.backend.shownCursor().visible);
  // The cursor's shape and position come back afterwards.
  EXPECT_EQ(hk.screen().cursorScreenColumn(), 70);
  // These come back although the edit was left by an exception, while the backend still has the
  // cursor it last showed, at 15 + 3 = 18.
  EXPECT_EQ(hk.screen().cursorScreenRow(), 20);
  EXPECT_EQ(hk.screen().cursorShape(), CursorShape::Hidden);
}

TEST_F(EditorTest, EscShowsTheOldTextAgain) {
  Text text = "abc";
  ASSERT_TRUE(edit("'wxyz' Esc", text));
  // The 11 columns are the maximum of 10 and one more. The blanks matter: the fourth typed letter
  // must not stay behind "abc".
  EXPECT_EQ(hk.screen().readAt(11, 5, 15), "abc        ");
}

TEST_F(EditorTest, CursorStartsAtTheEndOrOnTheFirstCharacter) {
  Text text = "abc";
  ASSERT_FALSE(edit("", text));
  EXPECT_EQ(hk.backend.shownCursor().x, 18);
  // Starts from "abc" again, since the unfinished edit above left text as it was. Right comes
  // first because a printable key pressed at once would replace the whole text.
  ASSERT_TRUE(edit("Right 'X' Enter", text));
  EXPECT_EQ(text, "abcX");

  editor().editCursorAtEnd = false;
  text = "abc";
  ASSERT_FALSE(edit("", text));
  EXPECT_EQ(hk.backend.shownCursor().x, 15);
  ASSERT_TRUE(edit("Right 'X' Enter", text));
  EXPECT_EQ(text, "aXbc");
}

TEST_F(EditorTest, MousePointerIsShownAgainAfterwards) {
  hk.kit.mouse.show();
  Text text = "abc";
  ASSERT_TRUE(edit("Enter", text));
  EXPECT_TRUE(hk.kit.mouse.shown());
}

struct NumberCase {
  std::uint16_t start;
  const char* keys;
  long min, max;
  std::uint16_t result;
  bool escaped;
  int beeps;
};

// A refused number beeps and leaves both the value and the typed text alone. After "601" is
// refused, Backspace makes it "60" and '0' makes it "600", which is taken. Negative input is
// refused even where the range allows it, as the result is unsigned.
TEST_F(EditorTest, NumbersInRangeAreTakenOthersBeep) {
  const std::vector<NumberCase> cases{
      {10, "'5' Enter", 1, 99, 5, false, 0},
      {10, "'$10' Enter", 1, 99, 16, false, 0},
      {10, "'$ff' Enter", 0, 600, 255, false, 0},
      {10, "'+7' Enter", 0, 600, 7, false, 0},
      {10, "' 42 ' Enter", 0, 600, 42, false, 0},
      {10, "'-1' Enter Esc", 0, 600, 10, true, 1},
      {10, "'601' Enter Backspace '0' Enter", 0, 600, 600, false, 1},  // goes on with "601"
      {10, "'0' Enter '100' Enter Esc", 1, 99, 10, true, 2},
      {10, "'x' Enter Esc", 1, 99, 10, true, 1},
      {10, "'65535' Enter", 0, 0, 65535, false, 0},  // minimum = maximum: 0..65535
      {10, "'3' Enter", 5, 5, 3, false, 0},
      {10, "'65536' Enter Esc", 7, 7, 10, true, 1},
      {10, "'-5' Enter Esc", -10, 10, 10, true, 1},  // never wrapped into 16 bits
      {10, "'99' Esc", 1, 99, 10, true, 0},
  };
  for (const auto& c : cases) {
    std::uint16_t value = c.start;
    // The backend counts beeps over all cases, so only the difference belongs to this one.
    const int beepsBefore = hk.backend.beeps();
    ASSERT_TRUE(number(c.keys, value, c.min, c.max)) << c.keys;
    EXPECT_EQ(value, c.result) << c.keys;
    EXPECT_EQ(escaped, c.escaped) << c.keys;
    EXPECT_EQ(hk.backend.beeps() - beepsBefore, c.beeps) << c.keys;
  }
}

TEST_F(EditorTest, EscRedrawsTheOldValue) {
  std::uint16_t value = 10;
  ASSERT_TRUE(number("'12345' Esc", value, 1, 99));
  // Width 6 and one more column give 7 cells, all redrawn over "12345"; the eighth is still a dot.
  EXPECT_EQ(hk.screen().readAt(8, 7, 20), "10     .");
}

TEST_F(EditorTest, WideFieldShowsTheMessageInsteadOfABeep) {
  // Prompt length + width + 1: 32 still beeps, 33 shows the message.
  std::uint16_t value = 10;
  // No prompt: 0 + 31 + 1 = 32, one short of the message.
  ASSERT_TRUE(number("'x' Enter Esc", value, 1, 99, 31));
  EXPECT_EQ(hk.backend.beeps(), 1);

  // The prompt has 6 characters: 6 + 26 + 1 = 33. The script ends while the message waits for its
  // key, so the message is still on the screen, and the unchanged beep count shows that it
  // replaced the beep.
  ASSERT_FALSE(number("'x' Enter", value, 1, 99, 26, "Число:"_866));
  EXPECT_EQ(hk.backend.beeps(), 1);
  EXPECT_EQ(shown(20, 7, 34), "Invalid number. Press any key... .");
  EXPECT_EQ(hk.backend.attr(20, 7), TextAttr);
  EXPECT_EQ(hk.backend.attr(52, 7), TextAttr);

  // Any key takes the message away; editing goes on with the refused text.
  std::uint16_t v2 = 10;
  ASSERT_TRUE(number("'x' Enter Space Backspace Backspace '7' Enter", v2, 1, 99, 26, "Число:"_866));
  EXPECT_EQ(v2, 7);
  // The prompt is drawn again too, since the message had covered it from column 20.
  EXPECT_EQ(shown(20, 7, 8), "Число:7 ");
}

}  // namespace
}  // namespace kit
