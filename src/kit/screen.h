// The screen unit: the 80 x 25 cell buffer, the active text window, the
// cursor, console output and paced presenting. Output only: nothing here
// reads a key, so nothing here throws an input event (the keyboard is
// kit::Keyboard). Everything is presented through a Display; the kit never
// talks to a terminal itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/console.h"
#include "kit/services.h"
#include "kit/types.h"

namespace kit {

// Frame characters in the kit's order: upper-left, lower-left, upper-right,
// lower-right, horizontal, vertical.
using FrameChars = std::array<Byte, 6>;
inline constexpr FrameChars SingleDoubleFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};  // ╒╘╕╛═│
inline constexpr FrameChars DoubleFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};        // ╔╚╗╝═║

// Cells saved by saveRect, 2 bytes each (character, attribute), row by row.
using SavedCells = std::vector<Cell>;

class Screen : public Console {
 public:
  Screen(Display& display, Clock& clock, Memory& memory);

  // --- cells -------------------------------------------------------------
  const CellBuffer& cells() const { return cells_; }
  Cell cell(int x, int y) const;           // absolute, 1-based; blank outside
  void setCell(int x, int y, Cell c);      // ignored outside the screen

  // --- active text window and attribute ------------------------------------
  void setWindow(int x1, int y1, int x2, int y2);  // cursor to its top-left
  void setWindow(const Rect& r) { setWindow(r.x1, r.y1, r.x2, r.y2); }
  const Rect& window() const { return window_; }
  Byte currentAttr() const { return currentAttr_; }
  void setCurrentAttr(Byte a) { currentAttr_ = a; }

  // --- console output (ConsoleOutput) ---------------------------------------
  // CR, LF (scrolling at the bottom), BS, BEL; any other byte is written and
  // the cursor moves on, wrapping at the right edge.
  void write(std::string_view text) override;

  void clearWindow();
  void writeAt(std::string_view text, int row, int column, Byte attr);
  Text readAt(int count, int row, int column) const;
  void recolourCells(int count, int row, int column, Byte attr);

  const FrameChars& frameChars() const { return frameChars_; }
  void setFrameChars(const FrameChars& f) { frameChars_ = f; }
  // Frame of the current frame characters; a non-empty header is centred on
  // the top line, cut to the inner width. The interior is not touched.
  void drawBox(int x1, int y1, int x2, int y2, Byte frameAttr, Byte headerAttr,
               std::string_view header);

  // With allocate the buffer is first taken (false and nothing copied when
  // the memory service lacks width * height * 2 bytes); without it the buffer
  // must already hold at least that many cells.
  bool saveRect(int x1, int y1, int x2, int y2, bool allocate, std::optional<SavedCells>& buffer);
  void restoreRect(int x1, int y1, int x2, int y2, bool release, std::optional<SavedCells>& buffer);

  // --- cursor ------------------------------------------------------------------
  void moveCursor(int x, int y);        // inside the active window; ignored outside
  void moveCursorScreen(int x, int y);  // absolute
  int cursorScreenColumn() const { return cursorX_; }
  int cursorScreenRow() const { return cursorY_; }
  int cursorWindowColumn() const { return cursorX_ - window_.x1 + 1; }
  int cursorWindowRow() const { return cursorY_ - window_.y1 + 1; }
  void insertLine();
  void deleteLine();
  void cursorNormal() { cursorShape_ = CursorShape::Normal; }
  void cursorHidden() { cursorShape_ = CursorShape::Hidden; }
  CursorShape cursorShape() const { return cursorShape_; }
  void setCursorShape(CursorShape s) { cursorShape_ = s; }

  // --- time ---------------------------------------------------------------------
  // Presents, then sleeps. Reads no key and throws nothing of the input, so
  // it is safe while an exception unwinds.
  void pause(int ms);

  // Presents now / when the last present is at least FrameIntervalMs old
  // and the display is not behind (a frame it skips is not sent at all).
  void flush();
  void flushIfDue();
  // The display's answer: a key waits or the link has not caught up.
  // Animations are cut to their last step then.
  bool behind() { return display_.behind(); }
  static constexpr std::uint64_t FrameIntervalMs = 16;
  // The longest run of skipped frames during work.
  static constexpr std::uint64_t MaxSkipMs = 250;

  Clock& clock() { return clock_; }
  Memory& memory() { return memory_; }

 private:
  void putChar(Byte ch);
  void lineFeed();
  void scrollWindowUp(int fromRow);
  void blankRow(int y);

  Display& display_;
  Clock& clock_;
  Memory& memory_;
  CellBuffer cells_{};
  Rect window_ = FullScreen;
  Byte currentAttr_ = 7;
  int cursorX_ = 1, cursorY_ = 1;
  CursorShape cursorShape_ = CursorShape::Normal;
  FrameChars frameChars_ = SingleDoubleFrame;
  std::uint64_t lastPresentMs_ = 0;
  bool presentedOnce_ = false;
  bool skipping_ = false;
  std::uint64_t skipStartMs_ = 0;
};

}  // namespace kit
