/*
 * Lets the user build a text attribute byte from three lists and hands it back on Enter.
 * colourDialog opens the window, gives Dialog a copy of the colour and copies the result out only
 * when run returns true. Dialog splits that copy into parts, draw paints the fixed picture once,
 * and run then loops: moveFor changes a selection or the active list, and apply brings the
 * markers, the combined colour and the sample line into step.
 */
#include "config/colour_dialog.h"

#include <array>

#include "kit/cp866.h"
#include "kit/scoped_window.h"
#include "kit/strings.h"
#include "ui/case866.h"

namespace config {

namespace {

constexpr kit::Byte Plain = 0x07, Highlight = 0x70;
constexpr int SampleRow = 2, SampleColumn = 2, SampleWidth = 78;

// Entry n lies on row frame.y1 + n, so y2 must be y1 + entries + 1: the first list has 8 entries
// on rows 16 to 23 between borders on 15 and 24. drawBars holds these rows as numbers of its own,
// so a moved frame needs a change there too.
struct ListLook {
  int entries;
  kit::Rect frame;
  int markerColumn;
  kit::Byte marker;
  kit::Rect markerFrame;
  std::string_view title;  // UTF-8
  int titleRow, titleColumn;
};

// Background, text colour, blink; the lists' numbers are 1-3.
constexpr std::array<ListLook, 3> Lists{{
    {8, {10, 15, 30, 24}, 32, 0x1B, {31, 15, 33, 24}, "Back Ground / Цвет фона", 14, 9},
    {16, {50, 6, 70, 23}, 48, 0x1A, {47, 6, 49, 23}, "Text Color / Цвет символа", 5, 47},
    {2, {20, 7, 24, 10}, 18, 0x1A, {17, 7, 19, 10}, "Blink", 6, 20},
}};
// Indexes into Lists and into selection_, previous_ and parts_ alike; reordering one means
// reordering them all.
constexpr int Background = 0, TextColour = 1, Blink = 2;

constexpr kit::Byte HorizontalLine = 0xC4;  // ─
constexpr kit::Byte EnterChar = 13, EscChar = 27;
namespace scan = kit::scan;

class Dialog {
 public:
  Dialog(kit::Kit& kit, kit::Byte colour)
      : screen_(kit.screen), keyboard_(kit.keyboard), colour_(colour) {
    const ui::ColourParts p = ui::splitColour(colour);
    parts_ = {p.background, p.text, p.blink};
    // Selections count from 1 and parts from 0, so a text colour of 7 selects entry 8.
    selection_ = {p.background + 1, p.text + 1, p.blink + 1};
  }

  void draw(std::string_view sample) {
    for (const ListLook& l : Lists) {
      box(l.frame);
      box(l.markerFrame);
    }
    for (int k = 0; k < 3; ++k) drawMarker(k, selection_[k], Plain);
    drawBars();
    drawSeparators();
    previous_ = selection_;
    screen_.writeAt(kit::centre(sample, SampleWidth), SampleRow, SampleColumn, colour_);
  }

  // Runs until Enter (true) or Esc (false).
  bool run() {
    for (;;) {
      previous_[active_] = selection_[active_];
      const int last = active_;
      drawMarker(active_, selection_[active_], Highlight);
      const kit::Byte ch = keyboard_.waitChar();
      // An extended key arrives as a 0 and then its scan code, so the second wait happens only
      // after a 0.
      const bool sideways = ch == 0 && moveFor(keyboard_.waitChar());
      apply(last, sideways);
      if (ch == EnterChar) return true;
      if (ch == EscChar) return false;
    }
  }

  kit::Byte colour() const { return colour_; }

 private:
  void box(const kit::Rect& r) { screen_.drawBox(r.x1, r.y1, r.x2, r.y2, Plain, Plain, ""); }

  void drawMarker(int list, int selection, kit::Byte attr) {
    const ListLook& l = Lists[list];
    screen_.writeAt(kit::Text(1, static_cast<char>(l.marker)), l.frame.y1 + selection,
                    l.markerColumn, attr);
  }

  void title(const ListLook& l) {
    screen_.writeAt(kit::cp866::fromUtf8(l.title), l.titleRow, l.titleColumn, Plain);
  }

  static kit::Text number(int n) { return kit::padLeftWith(kit::numberToText(n), '0', 2); }

  void drawBars() {
    title(Lists[Background]);
    for (int b = 0; b < 8; ++b) {
      screen_.writeAt(number(b), 16 + b, 7, Plain);
      screen_.recolourCells(19, 16 + b, 11, static_cast<kit::Byte>(16 * b));
    }
    title(Lists[TextColour]);
    for (int t = 0; t < 16; ++t) {
      screen_.writeAt(number(t), 7 + t, 72, Plain);
      screen_.recolourCells(19, 7 + t, 51, static_cast<kit::Byte>(16 * t));
    }
    title(Lists[Blink]);
    screen_.writeAt("No", 8, 21, Plain);
    screen_.writeAt("Yes", 9, 21, Plain);
  }

  void drawSeparators() {
    using kit::literals::operator""_866;
    // The order matters where lines cross: the row 13 line spans columns 1 to 40 and its end piece
    // replaces the left upright there, and the junctions on row 3 go in after the line they
    // interrupt.
    for (int y = 4; y <= 24; ++y) screen_.writeAt("││"_866, y, 40, Plain);
    screen_.writeAt("╧╧"_866, 25, 40, Plain);
    screen_.writeAt("├"_866 + kit::repeatChar(HorizontalLine, 38) + "┤"_866, 13, 1, Plain);
    screen_.writeAt(kit::repeatChar(HorizontalLine, 78), 3, 2, Plain);
    screen_.writeAt("┬┬"_866, 3, 40, Plain);
  }

  // The selection or the active list after an extended key; true for Left
  // and Right, which change the active list.
  bool moveFor(kit::Byte scanCode) {
    const int entries = Lists[active_].entries;
    int& s = selection_[active_];
    switch (scanCode) {
      case scan::Up: s = s == 1 ? entries : s - 1; return false;
      case scan::Down: s = s == entries ? 1 : s + 1; return false;
      case scan::Home:
      case scan::PgUp: s = 1; return false;
      case scan::End:
      case scan::PgDn: s = entries; return false;
      case scan::Left: active_ = active_ == 0 ? 2 : active_ - 1; return true;
      case scan::Right: active_ = active_ == 2 ? 0 : active_ + 1; return true;
      default: return false;
    }
  }

  void apply(int last, bool sideways) {
    parts_[active_] = selection_[active_] - 1;
    const ListLook& l = Lists[active_];
    // Blanking comes before drawing, because after a sideways move or an ignored key the previous
    // and current rows are the same and the marker would vanish.
    screen_.writeAt(" ", l.frame.y1 + previous_[active_], l.markerColumn, Plain);
    drawMarker(active_, selection_[active_], Highlight);
    if (sideways) {
      drawMarker(last, selection_[last], Plain);
      drawMarker(active_, selection_[active_], Highlight);
    }
    const auto& p = parts_;
    // Blink is bit 7, background bits 4 to 6, text bits 0 to 3: blink 1, background 1 and text 14
    // give 128 + 16 + 14 = 158.
    colour_ = static_cast<kit::Byte>((128 * p[Blink] + 16 * p[Background] + p[TextColour]) & 0xFF);
    screen_.recolourCells(SampleWidth, SampleRow, SampleColumn, colour_);
  }

  kit::Screen& screen_;
  kit::Keyboard& keyboard_;
  kit::Byte colour_;
  std::array<int, 3> selection_{};
  std::array<int, 3> previous_{};
  std::array<int, 3> parts_{};  // background, text colour, blink
  int active_ = Background;
};

}  // namespace

void colourDialog(kit::Kit& kit, std::string_view sample, kit::Byte& colour) {
  const kit::Help::Place help(kit.help, "colours");
  kit::WindowLayout layout;
  layout.frame = kit::FullScreen;
  layout.framed = true;
  layout.clearOnShow = true;
  layout.keepContents = false;
  kit::ScopedWindow window(kit.windows, layout);
  if (!window.ok() || !window.show()) return;
  kit.screen.cursorHidden();
  Dialog dialog(kit, colour);
  dialog.draw(sample);
  if (dialog.run()) colour = dialog.colour();
}

}  // namespace config
