// PC keyboard scan codes of the characters a terminal sends, for building
// BIOS-style key words out of terminal input.
#pragma once

#include "kit/keys.h"
#include "kit/us_layout.h"

namespace terminal {

// Plain ASCII keys come from the kit's US layout, shared with the test backend.
using kit::asciiKey;

// The key word of Alt held with the key that types `c` (ASCII): character 0
// and the key's scan code; the digit row gives 0x78..0x83 as the BIOS does.
// 0 when the byte has no key.
kit::KeyWord altAsciiKey(kit::Byte c);

// The scan code of the key that types a code page 866 letter on the Russian
// (JCUKEN) layout; 0 for other bytes.
kit::Byte russianLayoutScan(kit::Byte cp866);

}  // namespace terminal
