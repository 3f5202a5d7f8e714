// The colour dialog as the user sees it: the drawing, the markers, the
// sample recoloured after every key, and what Enter and Esc leave.
#include "config/colour_dialog.h"

#include <gtest/gtest.h>

#include "config/settings.h"
#include "kit/headless/headless_kit.h"

namespace config {
namespace {

// Drives the colour dialog with scripted keys on a headless screen and checks the characters and
// attributes it shows. The fixture's run() queues the keys and opens the dialog; if the script
// ends while it is still open, ScriptExhausted is caught and the last screen stays there to be
// examined. A marker is found by its arrow glyph in a fixed column, and its row gives the
// selection. A colour byte holds the text colour in bits 0 to 3, the background in bits 4 to 6 and
// blink in bit 7.
constexpr kit::Byte LeftArrow = 0x1B, RightArrow = 0x1A;

struct Marker {
  int column, topRow;  // the marker's row is topRow + selection
  kit::Byte glyph;
};
// Selections count from 1, so background b stands on row 16 + b: background 7 is on row 15 + 8 =
// 23. Text colour t is likewise on row 7 + t, and blink off and on are rows 8 and 9.
constexpr Marker BackgroundMarker{32, 15, LeftArrow};
constexpr Marker TextMarker{48, 6, RightArrow};
constexpr Marker BlinkMarker{18, 7, RightArrow};

// The row of a list's marker on the shown screen, 0 when none shows.
int markerRowIn(const kit::headless::HeadlessBackend& shown, const Marker& m) {
  int found = 0;
  // The scan runs to row 24 for each list, past the end of the shorter ones, so a stray second
  // arrow lower in the column is caught too.
  for (int y = m.topRow + 1; y < 25; ++y) {
    if (shown.ch(m.column, y) == m.glyph) {
      EXPECT_EQ(found, 0) << "two markers in column " << m.column;
      found = y;
    }
  }
  return found;
}

class ColourDialog : public ::testing::Test {
 protected:
  // Runs the dialog on `keys`; false when it was still open when they ran
  // out (the last presented screen is then the dialog's).
  bool run(std::string_view keys, kit::Byte& colour) {
    kit.backend.keys(keys);
    try {
      colourDialog(kit.kit, colourSampleText(2), colour);
      return true;
    } catch (const kit::headless::ScriptExhausted&) {
      return false;
    }
  }
  const kit::headless::HeadlessBackend& shown() const { return kit.backend; }
  int markerRow(const Marker& m) const { return markerRowIn(kit.backend, m); }
  kit::Byte markerAttr(const Marker& m) const { return shown().attr(m.column, markerRow(m)); }

  kit::headless::HeadlessKit kit;
};

TEST_F(ColourDialog, DrawsItsFramesTitlesBarsAndSeparators) {
  kit::Byte colour = 0x70;
  ASSERT_FALSE(run("", colour));
  const auto& s = shown();
  EXPECT_EQ(s.text(9, 14, 23), "Back Ground / Цвет фона");
  EXPECT_EQ(s.text(47, 5, 25), "Text Color / Цвет символа");
  EXPECT_EQ(s.text(20, 6, 5), "Blink");
  EXPECT_EQ(s.text(21, 8, 2), "No");
  EXPECT_EQ(s.text(21, 9, 3), "Yes");
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(s.text(7, 16 + b, 2), "0" + std::to_string(b));
    EXPECT_EQ(s.attr(11, 16 + b), 16 * b);
    EXPECT_EQ(s.attr(29, 16 + b), 16 * b);
    EXPECT_EQ(s.attr(30, 16 + b), 0x07) << "the frame keeps its colour";
  }
  for (int t = 0; t < 16; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(s.text(72, 7 + t, 2), (t < 10 ? "0" : "") + std::to_string(t));
    // The bar for colour t is drawn as a background, so t = 9 needs 0x90 and sets bit 7 as well;
    // the largest value, 16 * 15 = 240, still fits a byte.
    EXPECT_EQ(s.attr(51, 7 + t), (16 * t) & 0xFF);
    EXPECT_EQ(s.attr(69, 7 + t), (16 * t) & 0xFF);
  }
  // The six frames: corners of each list frame and marker frame.
  for (const auto& [x1, y1, x2, y2] : {std::array{10, 15, 30, 24}, std::array{31, 15, 33, 24},
                                       std::array{50, 6, 70, 23}, std::array{47, 6, 49, 23},
                                       std::array{20, 7, 24, 10}, std::array{17, 7, 19, 10}}) {
    SCOPED_TRACE(x1);
    EXPECT_EQ(s.text(x1, y1, 1), "╒");
    EXPECT_EQ(s.text(x2, y2, 1), "╛");
  }
  // Row 13 is left out because the left half's dividing line meets the double separator there and
  // turns its first character into ┤.
  for (int y = 4; y <= 24; ++y) {
    if (y != 13) {
      EXPECT_EQ(s.text(40, y, 2), "││") << y;
    }
  }
  EXPECT_EQ(s.text(40, 25, 2), "╧╧");
  std::string line;
  for (int i = 0; i < 38; ++i) line += "─";
  EXPECT_EQ(s.text(1, 13, 41), "├" + line + "┤│") << "the left half's line ends on the separator";
  EXPECT_EQ(s.text(2, 3, 38), line);
  EXPECT_EQ(s.text(40, 3, 2), "┬┬");
  EXPECT_EQ(s.text(42, 3, 38), line);
}

TEST_F(ColourDialog, OpensWithTheMarkersOnTheSlotsColourAndTheSampleCentredInIt) {
  kit::Byte colour = 0x70;
  ASSERT_FALSE(run("", colour));
  // 0x70 is background 7, text 0 and no blink, which gives rows 16 + 7, 7 + 0 and 8 + 0.
  EXPECT_EQ(markerRow(BackgroundMarker), 23);
  EXPECT_EQ(markerRow(TextMarker), 7);
  EXPECT_EQ(markerRow(BlinkMarker), 8);
  EXPECT_EQ(markerAttr(BackgroundMarker), 0x70) << "the active list's marker is highlighted";
  EXPECT_EQ(markerAttr(TextMarker), 0x07);
  EXPECT_EQ(markerAttr(BlinkMarker), 0x07);
  // 29 characters in 78 columns: 24 blanks before, 25 after.
  EXPECT_EQ(shown().text(2, 2, 78), std::string(24, ' ') + "Это пример выделенного текста" +
                                         std::string(25, ' '));
  for (int x = 2; x <= 79; ++x) EXPECT_EQ(shown().attr(x, 2), 0x70) << x;
}

// One script with the colour it starts from and what the screen must show once the keys have run
// out: the marker rows, the sample's attribute and the list whose marker is highlighted.
struct KeyCase {
  const char* keys;
  kit::Byte start;
  int backgroundRow, textRow, blinkRow;
  kit::Byte sample;
  const Marker* active;
};

TEST_F(ColourDialog, KeysMoveTheActiveMarkerAndRecolourTheSample) {
  const KeyCase cases[] = {
      {"Down", 0x70, 16, 7, 8, 0x00, &BackgroundMarker},       // last background wraps to 0
      {"Up", 0x70, 22, 7, 8, 0x60, &BackgroundMarker},
      {"Right Up", 0x70, 23, 22, 8, 0x7F, &TextMarker},        // text 0 up gives 15
      {"Right Down", 0x0F, 16, 7, 8, 0x00, &TextMarker},       // text 15 down gives 0
      {"Right Right PgDn", 0x70, 23, 7, 9, 0xF0, &BlinkMarker},  // blink sets bit 7
      {"Right Right End Home", 0xF0, 23, 7, 8, 0x70, &BlinkMarker},
      {"Left", 0x70, 23, 7, 8, 0x70, &BlinkMarker},           // from list 1 to list 3
      {"Left Right", 0x70, 23, 7, 8, 0x70, &BackgroundMarker},  // from list 3 to list 1
      {"Home Right End", 0x70, 16, 22, 8, 0x0F, &TextMarker},
      {"PgUp", 0x70, 16, 7, 8, 0x00, &BackgroundMarker},
      {"Space Tab F1 Del", 0x70, 23, 7, 8, 0x70, &BackgroundMarker},  // other keys change nothing
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    kit::headless::HeadlessKit fresh;
    fresh.backend.keys(c.keys);
    kit::Byte colour = c.start;
    EXPECT_THROW(colourDialog(fresh.kit, colourSampleText(2), colour),
                 kit::headless::ScriptExhausted);
    const auto& s = fresh.backend;
    const auto rowOf = [&](const Marker& m) { return markerRowIn(s, m); };
    EXPECT_EQ(rowOf(BackgroundMarker), c.backgroundRow);
    EXPECT_EQ(rowOf(TextMarker), c.textRow);
    EXPECT_EQ(rowOf(BlinkMarker), c.blinkRow);
    for (const Marker* m : {&BackgroundMarker, &TextMarker, &BlinkMarker}) {
      EXPECT_EQ(s.attr(m->column, rowOf(*m)), m == c.active ? 0x70 : 0x07) << m->column;
    }
    EXPECT_EQ(s.attr(2, 2), c.sample);
    EXPECT_EQ(s.attr(79, 2), c.sample);
    EXPECT_EQ(colour, c.start) << "nothing stored before Enter";
  }
}

TEST_F(ColourDialog, EnterStoresTheColourBuiltAndTheScreenComesBack) {
  // This text lies where the dialog draws its sample line, so finding it again with its own
  // attribute shows that the covered screen was put back. Column 2 is index 1 in the row string.
  kit.screen().writeAt("under", 2, 2, 0x1E);
  kit::Byte colour = 0x70;
  // Background 7 up to 1, then text colour 0 down to 4.
  ASSERT_TRUE(run("Up Up Up Up Up Up Right Down Down Down Down Enter", colour));
  EXPECT_EQ(colour, 0x14);
  EXPECT_EQ(kit.row(2).substr(1, 5), "under");
  EXPECT_EQ(kit.attr(2, 2), 0x1E);
}

TEST_F(ColourDialog, EscLeavesTheSlotAsItWas) {
  kit::Byte colour = 0x70;
  // The keys change all three parts: background 7 wraps to 0, text 0 goes up to 15 and blink is
  // set, so storing them would give 0x8F.
  ASSERT_TRUE(run("Down Right Up Right PgDn Esc", colour));
  EXPECT_EQ(colour, 0x70);
}

TEST_F(ColourDialog, WithoutMemoryForTheWindowNothingIsDrawnOrChanged) {
  kit.memory.largest = 100;
  kit.memory.free = 100;
  kit::Byte colour = 0x70;
  // With an empty script, true means that the dialog returned without asking for a key; a request
  // would have ended in ScriptExhausted and false.
  ASSERT_TRUE(run("", colour)) << "no key is read";
  EXPECT_EQ(colour, 0x70);
}

}  // namespace
}  // namespace config
