// The bytes that bring a terminal from the screen it shows to the screen
// wanted: a move to each run of changed cells (the shortest the terminal
// offers), a style change only where the style differs from the one in
// force, the glyphs as UTF-8 (or in an 8-bit set, its missing box characters
// through the line-drawing set, entered once per run of them), and runs of
// equal blanks erased in one go where the terminal erases in the current
// background. Nothing is reset at the
// end of a frame: the writer knows the style in force and gives the terminal
// back in its normal style only when asked. No ncurses here: the terminal's
// strings are handed in, so the writer is tested on a terminal emulator.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/types.h"
#include "terminal/colour_map.h"
#include "terminal/line_drawing.h"

namespace terminal {

// What the terminal type says, as the writer needs it. Rows and columns are
// 0-based; a function gives "" for a capability the terminal lacks.
struct TerminalStrings {
  std::function<std::string(int row, int column)> moveTo;  // cup
  std::function<std::string(int column)> moveToColumn;     // hpa
  std::function<std::string(int count)> eraseChars;        // ech
  std::function<std::string(int colour)> foreground, background;  // setaf, setab
  std::string normal, bold, blink, reverse;                // sgr0 and the attributes
  std::string clear, hideCursor, showCursor;               // clear, civis, cnorm
  std::function<std::string(int top, int bottom)> scrollRegion;  // csr
  std::string scrollForward, scrollBack;                   // ind, ri: at the region's bottom / top
  bool eraseInBackground = false;  // bce: an erase fills with the current background
  bool lastCellScrolls = false;    // am without xenl: the bottom-right cell scrolls the screen
};

class FrameWriter {
 public:
  // `glyphs`: the bytes of each code page 866 glyph on the terminal; none:
  // UTF-8 (a glyph the locale does not show in one column as "?").
  FrameWriter(TerminalStrings strings, ColourMode mode, const std::optional<GlyphTable>& glyphs = std::nullopt);

  // Turns `shown` into `wanted` on a terminal of `rows` x `columns` (at
  // least the screen); without `shown` the terminal is cleared and every
  // cell drawn. The cursor goes to `cursor` when it is visible. The bytes
  // stay valid until the next call (one buffer, reused: a frame allocates
  // nothing once the buffer has grown to the frames' size).
  const std::string& frame(const kit::CellBuffer& wanted, const kit::CellBuffer* shown,
                    const kit::CursorState& cursor, int rows, int columns);
  // The terminal cleared, lines of code page 866 text from the top in the
  // PC's normal colours, as many as the rows hold, each cut to the columns.
  std::string notice(const std::vector<kit::Text>& lines, int rows, int columns);
  // The normal style and a visible cursor, before the terminal is given back.
  std::string normalState();

 private:
  struct Style {
    int fg = -1, bg = -1;  // ANSI colours; -1 the terminal's own
    bool bold = false, blink = false, reverse = false;
    friend bool operator==(const Style&, const Style&) = default;
  };
  struct Position {
    int row = 0, column = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };

  void clearAll(std::string& out);
  // Where rows of `shown` stand again in `wanted` a few rows higher or lower,
  // scrolls that block on the terminal and in `base`; the rows it opens are
  // marked in `fresh` (to be drawn whole).
  void scrollMovedRows(std::string& out, const kit::CellBuffer& wanted, kit::CellBuffer& base,
                       std::array<bool, kit::ScreenHeight>& fresh);
  void writeRun(std::string& out, const kit::CellBuffer& wanted, int row, int first, int last);
  void moveTo(std::string& out, int row, int column);
  void setStyle(std::string& out, const Style& s);
  void setCursorVisible(std::string& out, bool visible);
  void appendGlyph(std::string& out, kit::Byte ch);
  // Into or out of the line-drawing set, where it is not so already.
  void useLineSet(std::string& out, bool on);
  bool erasable(const kit::Cell& c) const;

  TerminalStrings strings_;
  ColourMode mode_;
  bool canErase_;
  bool canScroll_;
  std::array<Style, 256> styles_{};
  std::array<std::string, 256> glyphs_{};
  std::array<bool, 256> drawn_{};  // the glyph is in the line-drawing set
  std::string enterLines_, leaveLines_;
  bool inLines_ = false;  // the line-drawing set is in force (only inside a run)
  std::optional<Style> style_;        // in force on the terminal, when known
  std::optional<Position> cursor_;    // where the terminal's cursor stands, when known
  std::optional<bool> cursorVisible_;
  int rows_ = kit::ScreenHeight, columns_ = kit::ScreenWidth;
  std::string frame_;  // the last frame's bytes
};

}  // namespace terminal
