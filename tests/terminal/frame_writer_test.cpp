// The frame writer's bytes played on a terminal emulator (libvterm): after
// every frame the terminal must show exactly the wanted cells, in every
// colour mode, with and without erasing in the background colour, on a
// terminal of the screen's size and on a bigger one.
#include "terminal/frame_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "terminal/line_drawing.h"
#include "terminal/terminal_charset.h"

namespace {

using terminal::ColourMode;
using terminal::FrameWriter;
using terminal::TerminalStrings;

// Takes the sequence without its introducer: csi("2J") gives ESC [ 2 J.
std::string csi(const std::string& body) { return "\x1b[" + body; }

// xterm's strings, spelt out.
TerminalStrings xtermStrings(bool bce) {
  TerminalStrings t;
  // Rows and columns come in from 0 while the terminal counts from 1, so moveTo(5, 10) gives
  // "6;11H".
  t.moveTo = [](int r, int c) { return csi(std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"); };
  t.moveToColumn = [](int c) { return csi(std::to_string(c + 1) + "G"); };
  t.eraseChars = [](int n) { return csi(std::to_string(n) + "X"); };
  // Colours 0 to 7 are codes 30 to 37 and the bright ones 90 to 97: 14 gives "96m". Backgrounds
  // sit ten higher, so 8 gives "100m".
  t.foreground = [](int n) { return csi((n < 8 ? "3" + std::to_string(n) : "9" + std::to_string(n - 8)) + "m"); };
  t.background = [](int n) { return csi((n < 8 ? "4" + std::to_string(n) : "10" + std::to_string(n - 8)) + "m"); };
  t.normal = csi("m");
  t.bold = csi("1m");
  t.blink = csi("5m");
  t.reverse = csi("7m");
  t.clear = csi("H") + csi("2J");
  t.hideCursor = csi("?25l");
  t.showCursor = csi("?25h");
  t.scrollRegion = [](int top, int bottom) { return csi(std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r"); };
  // A line feed scrolls the region only from its bottom row, and ESC M only from its top row;
  // elsewhere they just move the cursor.
  t.scrollForward = "\n";
  t.scrollBack = "\x1bM";
  // The flag changes only what the writer is told: the emulator is set up alike for both values.
  t.eraseInBackground = bce;
  return t;
}

class Emulator {
 public:
  Emulator(int rows, int columns, bool utf8 = true) : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  void play(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Gives the palette index, or -1 for the terminal's default colour, which has no index to compare.
// Foreground and background have separate default tests, so the caller passes the result in.
int colourOf(const VTermColor& c, bool isDefault) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

// What the terminal must show for a cell in a colour mode. Through UTF-8 a
// glyph the locale does not show in one column is "?"; an 8-bit set's
// glyphs are the terminal's own, whatever the locale of the test.
void expectShows(const Emulator& e, int row, int column, const kit::Cell& want, ColourMode mode, bool utf8) {
  const VTermScreenCell c = e.cell(row, column);
  const char32_t glyph = kit::cp866::glyph(want.ch);
  const char32_t shown = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  ASSERT_EQ(shown, !utf8 || ::wcwidth(static_cast<wchar_t>(glyph)) == 1 ? glyph : U'?')
      << "row " << row << " column " << column;
  const terminal::CellStyle s = terminal::styleOf(want.attr, mode);
  ASSERT_EQ(c.attrs.bold != 0, s.bold) << "row " << row << " column " << column;
  ASSERT_EQ(c.attrs.blink != 0, s.blink) << "row " << row << " column " << column;
  ASSERT_EQ(c.attrs.reverse != 0, s.reverse) << "row " << row << " column " << column;
  if (mode == ColourMode::None) return;
  const terminal::PairColours p = terminal::pairColours(s.pair, mode);
  ASSERT_EQ(colourOf(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg)), p.foreground) << "row " << row << " column " << column;
  ASSERT_EQ(colourOf(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg)), p.background) << "row " << row << " column " << column;
}

void expectScreen(const Emulator& e, const kit::CellBuffer& want, ColourMode mode, bool utf8 = true) {
  for (int row = 0; row < kit::ScreenHeight; ++row)
    for (int column = 0; column < kit::ScreenWidth; ++column)
      expectShows(e, row, column, want[static_cast<std::size_t>(row * kit::ScreenWidth + column)], mode, utf8);
  // Beyond the screen the terminal stays blank in its own colours.
  for (int row = 0; row < e.rows(); ++row)
    for (int column = kit::ScreenWidth; column < e.columns(); ++column) {
      const VTermScreenCell c = e.cell(row, column);
      ASSERT_TRUE(c.chars[0] == 0 || c.chars[0] == ' ');
      ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) << "row " << row << " column " << column;
    }
}

// Screens as the program makes them: windows of one colour with text in
// them, a highlight recoloured, blanks of every kind, Cyrillic and frames;
// or only the glyphs of `alphabet`.
class ScreenMaker {
 public:
  explicit ScreenMaker(unsigned seed, std::vector<kit::Byte> alphabet = {})
      : random_(seed), alphabet_(std::move(alphabet)) {}
  void change(kit::CellBuffer& b) {
    if (pick(0, 3) == 0) return scroll(b);
    const int x1 = pick(0, 79), y1 = pick(0, 24);
    const int x2 = pick(x1, std::min(79, x1 + pick(0, 40))), y2 = pick(y1, std::min(24, y1 + pick(0, 6)));
    const auto attr = static_cast<kit::Byte>(pick(0, 255));
    const int kind = pick(0, 2);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        kit::Cell& c = b[static_cast<std::size_t>(y * kit::ScreenWidth + x)];
        if (kind == 0) c.attr = attr;                 // a highlight
        if (kind == 1) c = {blankOrText(), attr};     // a window's text
        if (kind == 2) c = {anyGlyph(), attr};
      }
  }

 private:
  // Rows y1..y2 moved up or down by a few rows, as a window's text scrolls;
  // the rows left behind keep what they held (the next change may write them).
  void scroll(kit::CellBuffer& b) {
    const int y1 = pick(0, 20), y2 = pick(y1 + 2, 24), n = pick(1, 3) * (pick(0, 1) == 0 ? 1 : -1);
    const kit::CellBuffer old = b;
    for (int y = y1; y <= y2; ++y) {
      const int from = y + n;
      if (from < 0 || from >= kit::ScreenHeight) continue;
      std::copy_n(old.begin() + from * kit::ScreenWidth, kit::ScreenWidth, b.begin() + y * kit::ScreenWidth);
    }
  }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  kit::Byte blankOrText() {
    static constexpr kit::Byte some[] = {' ', ' ', ' ', ' ', 0x00, 0xFF, 'a', 0x8E, 0xE2, 0xCD, 0xB3, 0xB1};
    if (!alphabet_.empty()) return pick(0, 1) == 0 ? ' ' : anyGlyph();
    return some[pick(0, static_cast<int>(sizeof some) - 1)];
  }
  kit::Byte anyGlyph() {
    if (alphabet_.empty()) return static_cast<kit::Byte>(pick(0, 255));
    return alphabet_[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet_.size()) - 1))];
  }
  std::mt19937 random_;
  std::vector<kit::Byte> alphabet_;
};

TEST(FrameWriter, TheTerminalShowsEveryFrameExactly) {
  struct Case {
    ColourMode mode;
    bool bce;
    int rows, columns;
  };
  const Case cases[] = {
      {ColourMode::Sixteen, true, 25, 80}, {ColourMode::Sixteen, false, 25, 80},
      {ColourMode::Eight, true, 25, 80},   {ColourMode::None, true, 25, 80},
      {ColourMode::Sixteen, true, 30, 90}, {ColourMode::Eight, false, 27, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " bce " << c.bce << " "
                                    << c.columns << "x" << c.rows);
    Emulator e(c.rows, c.columns);
    FrameWriter writer(xtermStrings(c.bce), c.mode);
    // The seed leaves out the mode: 25 * 100 + 80 + 1 = 2581 serves all three modes tested at
    // 80x25 with bce, so they get the same screens.
    ScreenMaker maker(static_cast<unsigned>(c.rows * 100 + c.columns + c.bce));
    kit::CellBuffer shown{};
    shown.fill({' ', 0x1E});
    e.play(writer.frame(shown, nullptr, {1, 1, false}, c.rows, c.columns));
    ASSERT_NO_FATAL_FAILURE(expectScreen(e, shown, c.mode));
    int scrolled = 0;
    // Sets the margins back to the whole terminal; finding it in a frame is taken as the sign that
    // the frame scrolled.
    const std::string fullRegion = csi("1;" + std::to_string(c.rows) + "r");
    for (int step = 0; step < 60; ++step) {
      kit::CellBuffer wanted = shown;
      for (int n = 0; n < 1 + step % 4; ++n) maker.change(wanted);
      const kit::CursorState cursor{1 + step % 80, 1 + step % 25, step % 3 == 0};
      // Steps 19, 39 and 59 pass no previous screen, so the frame must come out right over
      // whatever the terminal still shows.
      const bool repaint = step % 20 == 19;
      const std::string bytes = writer.frame(wanted, repaint ? nullptr : &shown, cursor, c.rows, c.columns);
      scrolled += bytes.find(fullRegion) != std::string::npos;
      e.play(bytes);
      SCOPED_TRACE(step);
      ASSERT_NO_FATAL_FAILURE(expectScreen(e, wanted, c.mode));
      if (cursor.visible) {
        // CursorState counts from 1, libvterm from 0.
        EXPECT_EQ(e.cursor().row, cursor.y - 1);
        EXPECT_EQ(e.cursor().col, cursor.x - 1);
      }
      // The next frame is a difference against this buffer, so it must equal what the terminal now
      // holds.
      shown = wanted;
    }
    EXPECT_GE(scrolled, 5) << "blocks of rows moved are scrolled on the terminal";
  }
}

// Nothing changed, nothing written; a change costs no style reset.
TEST(FrameWriter, WritesOnlyWhatChanged) {
  FrameWriter writer(xtermStrings(true), ColourMode::Sixteen);
  kit::CellBuffer screen{};
  screen.fill({' ', 0x1E});
  // The bytes are dropped, but the call matters: the writer remembers the style and cursor it
  // left, and the exact strings below rest on that.
  writer.frame(screen, nullptr, {1, 1, false}, 25, 80);
  EXPECT_EQ(writer.frame(screen, &screen, {1, 1, false}, 25, 80), "");
  kit::CellBuffer next = screen;
  next[5 * 80 + 10] = {'A', 0x1E};
  // Row 5, column 10 counted from 0. No colour is sent, as 0x1E is still in force from the first
  // frame.
  EXPECT_EQ(writer.frame(next, &screen, {1, 1, false}, 25, 80), csi("6;11H") + "A");
  // Both colours change: one sequence, not setaf and setab apart.
  kit::CellBuffer highlighted = next;
  // The cell right after the 'A', where the cursor already stands, so no move is expected.
  // Attribute 0x70 is foreground 0 on background 7, hence 30 and 47.
  highlighted[5 * 80 + 11] = {'B', 0x70};
  EXPECT_EQ(writer.frame(highlighted, &next, {1, 1, false}, 25, 80), csi("30;47m") + "B");
}

// Under an 8-bit set without box characters (CP1251) the box glyphs go
// through the line-drawing set: entered once before a run of them and left
// once after it, never once per cell, and never left on between runs.
class LineSetFrames : public ::testing::Test {
 protected:
  static terminal::GlyphTable cp1251Glyphs() {
    return terminal::glyphTableFor(*terminal::TerminalCharset::forCodeset("CP1251"),
                                   terminal::LineDrawing{"\x1b(0", "\x1b(B", ""});
  }
  static int count(const std::string& bytes, const std::string& what) {
    int n = 0;
    for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  }
  static void put(kit::CellBuffer& b, int row, int column, std::initializer_list<kit::Byte> glyphs, kit::Byte attr) {
    for (const kit::Byte g : glyphs) b[static_cast<std::size_t>(row * kit::ScreenWidth + column++)] = {g, attr};
  }
  FrameWriter writer{xtermStrings(true), ColourMode::Sixteen, cp1251Glyphs()};
  kit::CellBuffer blank = [] {
    kit::CellBuffer b{};
    b.fill({' ', 0x1E});
    return b;
  }();
};

TEST_F(LineSetFrames, ARunOfBoxCellsEntersTheSetOnce) {
  writer.frame(blank, nullptr, {1, 1, false}, 25, 80);
  kit::CellBuffer box = blank;
  put(box, 2, 5, {0xDA, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xBF}, 0x1E);  // ┌──────┐
  EXPECT_EQ(writer.frame(box, &blank, {1, 1, false}, 25, 80), csi("3;6H") + "\x1b(0lqqqqqqk\x1b(B");
}

TEST_F(LineSetFrames, TextOrAStyleBetweenBoxCellsLeavesTheSetAndAFrameEndsOutOfIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<kit::Byte, kit::Byte>> cells;  // glyph, attribute
    std::string bytes;                                   // after the move
  };
  const Case cases[] = {
      {"letters between", {{0xB3, 0x1E}, {'a', 0x1E}, {0x84, 0x1E}, {0xB3, 0x1E}},
       "\x1b(0x\x1b(Ba\xC4\x1b(0x\x1b(B"},  // │aД│: Д is CP1251's own C4
      {"a colour between", {{0xC4, 0x1E}, {0xC4, 0x1E}, {0xC4, 0x70}, {0xC4, 0x70}},
       "\x1b(0qq\x1b(B" + csi("30;47m") + "\x1b(0qq\x1b(B"},
      {"double lines as single ones", {{0xC9, 0x1E}, {0xCD, 0x1E}, {0xBB, 0x1E}}, "\x1b(0lqk\x1b(B"},  // ╔═╗
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameWriter w{xtermStrings(true), ColourMode::Sixteen, cp1251Glyphs()};
    w.frame(blank, nullptr, {1, 1, false}, 25, 80);
    kit::CellBuffer wanted = blank;
    int column = 10;
    for (const auto& [glyph, attr] : c.cells) put(wanted, 4, column++, {glyph}, attr);
    EXPECT_EQ(w.frame(wanted, &blank, {1, 1, false}, 25, 80), csi("5;11H") + c.bytes);
  }
}

// Random frames of box glyphs, letters and blanks, played on the emulator in
// its 8-bit mode: every cell shows as wanted (the single lines are the
// line-drawing set's own), and each frame ends in the normal set.
TEST_F(LineSetFrames, TheTerminalShowsEveryFrameExactly) {
  const std::vector<kit::Byte> glyphs{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5,
                                      'a', 'q', 'x', 'Z', '1', ' '};
  Emulator e(25, 80, false);
  ScreenMaker maker(1251, glyphs);
  kit::CellBuffer shown = blank;
  e.play(writer.frame(shown, nullptr, {1, 1, false}, 25, 80));
  int entered = 0;
  for (int step = 0; step < 60; ++step) {
    kit::CellBuffer wanted = shown;
    for (int n = 0; n < 1 + step % 4; ++n) maker.change(wanted);
    const bool repaint = step % 20 == 19;
    const std::string bytes = writer.frame(wanted, repaint ? nullptr : &shown, {1, 1, false}, 25, 80);
    e.play(bytes);
    SCOPED_TRACE(step);
    ASSERT_NO_FATAL_FAILURE(expectScreen(e, wanted, ColourMode::Sixteen, false));
    ASSERT_EQ(count(bytes, "\x1b(0"), count(bytes, "\x1b(B"));
    ASSERT_LE(bytes.rfind("\x1b(0") + 1, bytes.rfind("\x1b(B") + 1) << "the frame ends out of the set";
    entered += count(bytes, "\x1b(0");
    shown = wanted;
  }
  EXPECT_GT(entered, 60) << "the frames drew box runs";
}

}  // namespace
