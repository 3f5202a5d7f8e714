#include "terminal/frame_writer.h"

#include <algorithm>
#include <cwchar>

#include "kit/cp866.h"

namespace terminal {
namespace {

// Unchanged cells between two changed ones are written over when there are
// at most this many: cheaper than a move.
constexpr int LongestGap = 3;
// Equal blanks are erased, not written, from this many on.
constexpr int ShortestErase = 8;
// A block of rows is scrolled, not rewritten, when at least this many rows
// moved together, by at most MostScrolled rows.
constexpr int FewestScrolledRows = 3;
constexpr int MostScrolled = 4;

bool sameRow(const kit::CellBuffer& a, int rowA, const kit::CellBuffer& b, int rowB) {
  const auto* x = a.data() + rowA * kit::ScreenWidth;
  const auto* y = b.data() + rowB * kit::ScreenWidth;
  return std::equal(x, x + kit::ScreenWidth, y);
}

// The longest run of rows r of `wanted` equal to row r + shift of `shown`
// (rows moved up by shift when it is positive, down when negative).
struct MovedBlock {
  int first = 0, last = -1, shift = 0;
  int rows() const { return last - first + 1; }
};

MovedBlock longestMovedBlock(const kit::CellBuffer& wanted, const kit::CellBuffer& shown, int shift) {
  MovedBlock best, run{0, -1, shift};
  for (int r = 0; r < kit::ScreenHeight; ++r) {
    const int from = r + shift;
    const bool moved = from >= 0 && from < kit::ScreenHeight && sameRow(wanted, r, shown, from) &&
                       !sameRow(wanted, r, shown, r);
    if (moved) {
      if (run.rows() <= 0) run.first = r;
      run.last = r;
      if (run.rows() > best.rows()) best = run;
    } else {
      run = {0, -1, shift};
    }
  }
  return best;
}

std::string glyphBytes(kit::Byte b) {
  const char32_t c = kit::cp866::glyph(b);
  std::string out;
  // A glyph the locale does not show in one column would shift the row.
  kit::cp866::appendUtf8(out, ::wcwidth(static_cast<wchar_t>(c)) == 1 ? c : U'?');
  return out;
}

bool isBlank(kit::Byte b) { return b == ' ' || b == 0x00 || b == 0xFF; }

// "ESC [ n ; n ... m" with at least one parameter: an SGR that may take more.
bool isPlainSgr(std::string_view s) {
  if (s.size() < 4 || s.substr(0, 2) != "\x1b[" || s.back() != 'm') return false;
  const std::string_view params = s.substr(2, s.size() - 3);
  return std::all_of(params.begin(), params.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// Appends one part of a style change; where the change so far (from `start`)
// ends in a plain SGR and the part is one, the two are joined ("ESC[37m" and
// "ESC[40m" give "ESC[37;40m"), which every terminal with such strings reads
// alike and is 2 bytes shorter.
void appendStylePart(std::string& out, std::size_t start, std::string_view part) {
  const std::size_t last = out.rfind("\x1b[");
  if (isPlainSgr(part) && last != std::string::npos && last >= start &&
      isPlainSgr(std::string_view(out).substr(last))) {
    out.back() = ';';
    out.append(part.substr(2));
    return;
  }
  out.append(part);
}

}  // namespace

FrameWriter::FrameWriter(TerminalStrings strings, ColourMode mode, const std::optional<GlyphTable>& glyphs)
    : strings_(std::move(strings)), mode_(mode),
      canErase_(strings_.eraseInBackground && !strings_.eraseChars(1).empty()),
      canScroll_(strings_.scrollRegion && !strings_.scrollRegion(0, 1).empty() &&
                 !strings_.scrollForward.empty() && !strings_.scrollBack.empty()) {
  for (int a = 0; a < 256; ++a) {
    const CellStyle cs = styleOf(static_cast<kit::Byte>(a), mode_);
    Style s;
    s.bold = cs.bold;
    s.blink = cs.blink;
    s.reverse = cs.reverse;
    if (mode_ != ColourMode::None) {
      const PairColours c = pairColours(cs.pair, mode_);
      s.fg = c.foreground;
      s.bg = c.background;
    }
    styles_[static_cast<std::size_t>(a)] = s;
    glyphs_[static_cast<std::size_t>(a)] = glyphs ? glyphs->bytes[static_cast<std::size_t>(a)]
                                                  : glyphBytes(static_cast<kit::Byte>(a));
  }
  if (glyphs) {
    drawn_ = glyphs->drawn;
    enterLines_ = glyphs->enter;
    leaveLines_ = glyphs->leave;
  }
}

bool FrameWriter::erasable(const kit::Cell& c) const {
  return canErase_ && isBlank(c.ch) && !styles_[c.attr].reverse;
}

void FrameWriter::clearAll(std::string& out) {
  out += strings_.normal;
  out += strings_.clear;
  style_ = Style{};
  cursor_ = Position{0, 0};
}

const std::string& FrameWriter::frame(const kit::CellBuffer& wanted, const kit::CellBuffer* shown,
                                      const kit::CursorState& cursor, int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  std::string& out = frame_;
  out.clear();
  if (!cursor.visible) setCursorVisible(out, false);
  if (!shown) clearAll(out);
  kit::CellBuffer base{};
  std::array<bool, kit::ScreenHeight> fresh{};
  if (shown) {
    base = *shown;
    scrollMovedRows(out, wanted, base, fresh);
  }
  const auto changed = [&](int row, int column) {
    const std::size_t i = static_cast<std::size_t>(row * kit::ScreenWidth + column);
    return !shown || fresh[static_cast<std::size_t>(row)] || wanted[i] != base[i];
  };
  for (int row = 0; row < kit::ScreenHeight; ++row) {
    for (int column = 0; column < kit::ScreenWidth;) {
      if (!changed(row, column)) {
        ++column;
        continue;
      }
      int last = column;
      for (int j = column + 1; j < kit::ScreenWidth && j - last <= LongestGap + 1; ++j) {
        if (changed(row, j)) last = j;
      }
      writeRun(out, wanted, row, column, last);
      column = last + 1;
    }
  }
  if (cursor.visible) {
    moveTo(out, std::clamp(cursor.y, 1, kit::ScreenHeight) - 1, std::clamp(cursor.x, 1, kit::ScreenWidth) - 1);
    setCursorVisible(out, true);
  }
  return out;
}

void FrameWriter::scrollMovedRows(std::string& out, const kit::CellBuffer& wanted, kit::CellBuffer& base,
                                  std::array<bool, kit::ScreenHeight>& fresh) {
  if (!canScroll_) return;
  int changedRows = 0;
  for (int r = 0; r < kit::ScreenHeight; ++r) changedRows += !sameRow(wanted, r, base, r);
  if (changedRows < FewestScrolledRows) return;  // a highlight, a line: nothing to scroll
  MovedBlock best;
  for (int n = 1; n <= MostScrolled; ++n) {
    for (const int shift : {n, -n}) {
      const MovedBlock b = longestMovedBlock(wanted, base, shift);
      if (b.rows() > best.rows()) best = b;
    }
  }
  if (best.rows() < FewestScrolledRows) return;
  const int n = best.shift > 0 ? best.shift : -best.shift;
  // The region holds the block where it was and where it goes.
  const int top = best.shift > 0 ? best.first : best.first - n;
  const int bottom = best.shift > 0 ? best.last + n : best.last;
  // The rows opened are blank in the terminal's own colours, not in the
  // style in force (the terminal may erase in its background).
  out += strings_.normal;
  style_ = Style{};
  out += strings_.scrollRegion(top, bottom);  // the cursor goes home
  cursor_.reset();
  moveTo(out, best.shift > 0 ? bottom : top, 0);
  for (int i = 0; i < n; ++i) out += best.shift > 0 ? strings_.scrollForward : strings_.scrollBack;
  out += strings_.scrollRegion(0, rows_ - 1);
  cursor_.reset();
  const kit::CellBuffer before = base;
  for (int r = top; r <= bottom; ++r) {
    const int from = r + best.shift;
    auto* row = base.data() + r * kit::ScreenWidth;
    if (from >= top && from <= bottom) {
      std::copy_n(before.data() + from * kit::ScreenWidth, kit::ScreenWidth, row);
    } else {
      fresh[static_cast<std::size_t>(r)] = true;
    }
  }
}

void FrameWriter::writeRun(std::string& out, const kit::CellBuffer& wanted, int row, int first, int last) {
  const auto at = [&](int column) { return wanted[static_cast<std::size_t>(row * kit::ScreenWidth + column)]; };
  for (int column = first; column <= last;) {
    const kit::Cell cell = at(column);
    if (erasable(cell)) {
      int count = 1;
      while (column + count <= last && at(column + count) == cell) ++count;
      if (count >= ShortestErase) {
        useLineSet(out, false);
        moveTo(out, row, column);
        setStyle(out, styles_[cell.attr]);
        out += strings_.eraseChars(count);  // the cursor stays
        column += count;
        continue;
      }
    }
    // Writing the terminal's bottom-right cell would scroll it on such terminals.
    const bool lastCell = row == rows_ - 1 && column == columns_ - 1;
    if (!(lastCell && strings_.lastCellScrolls)) {
      moveTo(out, row, column);
      setStyle(out, styles_[cell.attr]);
      appendGlyph(out, cell.ch);
      // In the last column the cursor waits to wrap: its place is not known.
      if (column == columns_ - 1) {
        cursor_.reset();
      } else {
        cursor_ = Position{row, column + 1};
      }
    }
    ++column;
  }
  useLineSet(out, false);
}

void FrameWriter::appendGlyph(std::string& out, kit::Byte ch) {
  useLineSet(out, drawn_[ch]);
  out += glyphs_[ch];
}

// The set is left before anything but a glyph of it: a move or a style is
// then written as in the normal set (a terminal's normal style may well
// reset the set too), and between runs the terminal is always in its normal
// set, whatever else is written to it.
void FrameWriter::useLineSet(std::string& out, bool on) {
  if (inLines_ == on) return;
  out += on ? enterLines_ : leaveLines_;
  inLines_ = on;
}

void FrameWriter::moveTo(std::string& out, int row, int column) {
  const Position to{row, column};
  if (cursor_ == to) return;
  useLineSet(out, false);
  std::string move = strings_.moveTo(row, column);
  if (cursor_ && cursor_->row == row) {
    std::string sideways = strings_.moveToColumn(column);
    if (!sideways.empty() && sideways.size() < move.size()) move = std::move(sideways);
  }
  out += move;
  cursor_ = to;
}

void FrameWriter::setStyle(std::string& out, const Style& s) {
  if (style_ == s) return;
  useLineSet(out, false);
  Style now = style_.value_or(Style{});
  const bool dropAttribute =
      (now.bold && !s.bold) || (now.blink && !s.blink) || (now.reverse && !s.reverse);
  // Back to the terminal's own colours, or a state not known, or an
  // attribute to drop: only the reset does it.
  if (!style_ || dropAttribute || (s.fg < 0 && now.fg >= 0) || (s.bg < 0 && now.bg >= 0)) {
    out += strings_.normal;
    now = Style{};
  }
  const std::size_t start = out.size();
  if (s.bold && !now.bold) appendStylePart(out, start, strings_.bold);
  if (s.blink && !now.blink) appendStylePart(out, start, strings_.blink);
  if (s.reverse && !now.reverse) appendStylePart(out, start, strings_.reverse);
  if (s.fg >= 0 && s.fg != now.fg) appendStylePart(out, start, strings_.foreground(s.fg));
  if (s.bg >= 0 && s.bg != now.bg) appendStylePart(out, start, strings_.background(s.bg));
  style_ = s;
}

void FrameWriter::setCursorVisible(std::string& out, bool visible) {
  if (cursorVisible_ == visible) return;
  out += visible ? strings_.showCursor : strings_.hideCursor;
  cursorVisible_ = visible;
}

std::string FrameWriter::notice(const std::vector<kit::Text>& lines, int rows, int columns) {
  std::string out;
  setCursorVisible(out, false);
  clearAll(out);
  setStyle(out, styles_[0x07]);
  const std::size_t width = static_cast<std::size_t>(columns > 0 ? columns : 0);
  for (std::size_t row = 0; row < lines.size() && row < static_cast<std::size_t>(rows > 0 ? rows : 0); ++row) {
    if (row > 0) out += strings_.moveTo(static_cast<int>(row), 0);
    for (char c : lines[row].substr(0, width)) appendGlyph(out, static_cast<kit::Byte>(c));
    useLineSet(out, false);
  }
  cursor_.reset();
  return out;
}

std::string FrameWriter::normalState() {
  std::string out = strings_.normal;
  style_ = Style{};
  setCursorVisible(out, true);
  return out;
}

}  // namespace terminal
