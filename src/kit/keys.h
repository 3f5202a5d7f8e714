// PC key words: scan code * 256 + character.
#pragma once

#include <cstdint>

#include "kit/types.h"

namespace kit {

using KeyWord = std::uint16_t;

// The shift is done in int and cast back to 16 bits: scan 0x1C with character 13 gives 0x1C0D.
constexpr KeyWord makeKey(Byte scan, Byte ch) { return static_cast<KeyWord>(scan << 8 | ch); }
constexpr Byte keyChar(KeyWord k) { return static_cast<Byte>(k & 0xFF); }
constexpr Byte keyScan(KeyWord k) { return static_cast<Byte>(k >> 8); }

// The menu's view of a key: its character, or 128 + scan code without one.
constexpr Byte menuKeyOf(KeyWord k) {
  // F1 (scan 0x3B, no character) becomes 0xBB. The mouse scan codes already have the top bit set,
  // so MouseLeft stays 0xEF.
  return keyChar(k) != 0 ? keyChar(k) : static_cast<Byte>(0x80 | (keyScan(k) & 0x7F));
}

namespace scan {
constexpr Byte Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C;
constexpr Byte AltS = 0x1F, AltX = 0x2D, AltC = 0x2E;
constexpr Byte F1 = 0x3B, F10 = 0x44;
constexpr Byte Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D;
constexpr Byte End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
constexpr Byte CtrlLeft = 0x73, CtrlRight = 0x74, CtrlEnd = 0x75, CtrlHome = 0x77;
// Mouse presses arrive as key words with character 0 and these scan codes.
constexpr Byte MouseLeft = 0xEF, MouseRight = 0xEE, MouseBoth = 0xED, MouseMiddle = 0xEC;
// A letter typed that code page 866 has no byte for (Ukrainian І, emoji):
// refused where text is typed, never silently dropped.
constexpr Byte NotInCodePage = 0xEB;
}  // namespace scan

namespace key {
constexpr KeyWord Esc = makeKey(scan::Esc, 27);
constexpr KeyWord Enter = makeKey(scan::Enter, 13);
constexpr KeyWord Backspace = makeKey(scan::Backspace, 8);
constexpr KeyWord Tab = makeKey(scan::Tab, 9);
constexpr KeyWord Up = makeKey(scan::Up, 0), Down = makeKey(scan::Down, 0);
constexpr KeyWord Left = makeKey(scan::Left, 0), Right = makeKey(scan::Right, 0);
constexpr KeyWord Home = makeKey(scan::Home, 0), End = makeKey(scan::End, 0);
constexpr KeyWord PgUp = makeKey(scan::PgUp, 0), PgDn = makeKey(scan::PgDn, 0);
constexpr KeyWord Ins = makeKey(scan::Ins, 0), Del = makeKey(scan::Del, 0);
constexpr KeyWord CtrlLeft = makeKey(scan::CtrlLeft, 0), CtrlRight = makeKey(scan::CtrlRight, 0);
constexpr KeyWord CtrlHome = makeKey(scan::CtrlHome, 0), CtrlEnd = makeKey(scan::CtrlEnd, 0);
constexpr KeyWord AltX = makeKey(scan::AltX, 0), AltC = makeKey(scan::AltC, 0);
constexpr KeyWord AltS = makeKey(scan::AltS, 0), AltEsc = makeKey(scan::Esc, 0);
constexpr KeyWord F1 = makeKey(scan::F1, 0);
constexpr KeyWord CtrlC = makeKey(0x2E, 3);
constexpr KeyWord NotInCodePage = makeKey(scan::NotInCodePage, 0);
}  // namespace key

}  // namespace kit
