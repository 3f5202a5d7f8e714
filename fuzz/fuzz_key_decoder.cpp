// The key decoder on arbitrary terminal bytes, fed in pieces at moments the
// input chooses: it never faults, every event is a key of the PC keyboard
// table, the key of a letter outside the code page, or a mouse press on a
// cell, and once the delay has run out after the last byte nothing is held
// back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "kit/keys.h"
#include "kit/us_layout.h"
#include "terminal/key_decoder.h"

namespace {

using kit::Byte;

// Scan codes of the keys without a character: the US layout's keys with Alt,
// F1..F10 plain, with Shift, Ctrl and Alt, the cursor block plain and with
// Ctrl, Alt with the digit row, F11 and F12 in their four forms.
bool characterlessScan(Byte s) {
  constexpr struct {
    Byte low, high;
  } ranges[] = {{0x01, 0x39}, {0x3B, 0x44}, {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D},
                {0x4F, 0x53}, {0x54, 0x71}, {0x73, 0x77}, {0x78, 0x8D}, {0x91, 0x93}};
  for (const auto& r : ranges) {
    if (s >= r.low && s <= r.high) return true;
  }
  return false;
}

bool inKeySet(const kit::InputEvent& e) {
  const Byte scan = kit::keyScan(e.key), ch = kit::keyChar(e.key);
  if (e.mouse) {
    const bool button = scan == kit::scan::MouseLeft || scan == kit::scan::MouseRight ||
                        scan == kit::scan::MouseMiddle;
    return button && ch == 0 && e.x >= 1 && e.y >= 1;
  }
  // A letter the code page has not: a key of its own, for the field to refuse.
  if (ch == 0) return characterlessScan(scan) || scan == kit::scan::NotInCodePage;
  // A character: the US key that types it, or a code page 866 letter or sign
  // without a scan code.
  if (ch >= 0x80) return scan == 0;
  return e.key == kit::asciiKey(ch);
}

struct Pieces {
  std::uint32_t state;
  std::uint32_t next() { return state = state * 1103515245u + 12345u; }
};

void drain(terminal::KeyDecoder& d, std::uint64_t now) {
  while (const auto e = d.next(now)) FUZZ_CHECK(inKeySet(*e));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Pieces pieces{data[0]};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  terminal::KeyDecoder d;
  std::uint64_t now = 1000;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = 1 + pieces.next() % 8;
    d.feed(bytes.substr(i, n), now);
    i += n;
    drain(d, now);
    // The next piece comes at once, or after the delay has run out.
    now += (pieces.next() >> 8) % 2 == 0 ? 1 : terminal::KeyDecoder::EscDelayMs;
  }
  drain(d, now + terminal::KeyDecoder::EscDelayMs);
  FUZZ_CHECK(!d.deadline());
  return 0;
}
