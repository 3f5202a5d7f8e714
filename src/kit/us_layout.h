// The US keyboard layout: which key types each ASCII character, so that the
// terminal's decoder and the test backend build the same PC key words.
#pragma once

#include "kit/keys.h"
#include "kit/types.h"

namespace kit {

// The scan code of the key that types a printable ASCII character 0x20..0x7E
// (shifted and unshifted characters of one key share it); 0 for other bytes.
Byte usLayoutScan(Byte c);

// The key word of an ASCII byte 0..0x7F as typed on a US keyboard: the
// character with the scan code of its key (control bytes as Ctrl+letter,
// 0x7F and 0x08 as Backspace); 0 for bytes above 0x7F.
KeyWord asciiKey(Byte c);

}  // namespace kit
