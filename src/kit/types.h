// Basic value types of the screen kit: cells, rectangles, key words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

using Byte = std::uint8_t;

// All texts inside the program are code page 866 bytes held in std::string.
using Text = std::string;

constexpr int ScreenWidth = 80;
constexpr int ScreenHeight = 25;
// The bottom row and the right-most column, for placing things by the edges.
constexpr int LastRow = ScreenHeight;
constexpr int LastColumn = ScreenWidth;

// One screen cell: a code page 866 character and a PC text attribute
// (background * 16 + foreground, + 128 for blink).
struct Cell {
  Byte ch = ' ';
  Byte attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using CellBuffer = std::array<Cell, ScreenWidth * ScreenHeight>;

// 1-based absolute screen rectangle, corners inclusive, column first.
struct Rect {
  int x1 = 1, y1 = 1, x2 = ScreenWidth, y2 = ScreenHeight;
  int width() const { return x2 - x1 + 1; }
  int height() const { return y2 - y1 + 1; }
  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect FullScreen{1, 1, ScreenWidth, ScreenHeight};

enum class CursorShape { Normal, Hidden };

}  // namespace kit
