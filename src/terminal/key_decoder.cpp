#include "terminal/key_decoder.h"

#include <array>
#include <charconv>

#include "kit/cp866.h"
#include "kit/utf8.h"
#include "terminal/scan_codes.h"

namespace terminal {
namespace {

using kit::Byte;
using kit::InputEvent;
using kit::KeyWord;
using kit::makeKey;

constexpr char Esc = '\x1b';
// A sequence longer than this is garbage, not a key.
constexpr std::size_t MaxSequence = 32;

struct Parsed {
  enum Kind { Event, Skip, Incomplete } kind;
  InputEvent event{};
  std::size_t used = 0;
};

Parsed incomplete() { return {Parsed::Incomplete}; }
Parsed skip(std::size_t n) { return {Parsed::Skip, {}, n}; }
Parsed keyOf(KeyWord k, std::size_t n) {
  return k == 0 ? skip(n) : Parsed{Parsed::Event, InputEvent{k, false, 0, 0}, n};
}

Byte at(std::string_view b, std::size_t i) { return static_cast<Byte>(b[i]); }

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (1 shift | 2 alt | 4 ctrl | 8 meta).
Mods xtermMods(int param) {
  const int bits = param > 1 ? param - 1 : 0;
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

enum class Nav { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

KeyWord navKey(Nav n, Mods m) {
  // Plain and Ctrl scan codes, in Nav order.
  constexpr std::array<Byte, 10> plain{0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
  constexpr std::array<Byte, 10> ctrl{0x8D, 0x91, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
  const auto i = static_cast<std::size_t>(n);
  return makeKey(m.ctrl ? ctrl[i] : plain[i], 0);
}

// F1..F12 with the BIOS codes of Shift, Ctrl and Alt.
KeyWord functionKey(int n, Mods m) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    const int base = m.ctrl ? 0x5E : m.alt ? 0x68 : m.shift ? 0x54 : 0x3B;
    return makeKey(static_cast<Byte>(base + n - 1), 0);
  }
  const int base = m.ctrl ? 0x89 : m.alt ? 0x8B : m.shift ? 0x87 : 0x85;
  return makeKey(static_cast<Byte>(base + n - 11), 0);
}

// Final letters A B C D H F of cursor-key sequences.
std::optional<Nav> cursorLetter(char f) {
  switch (f) {
    case 'A': return Nav::Up;
    case 'B': return Nav::Down;
    case 'C': return Nav::Right;
    case 'D': return Nav::Left;
    case 'H': return Nav::Home;
    case 'F': return Nav::End;
    default: return std::nullopt;
  }
}

// The number of "ESC [ n ~" (also rxvt's ^ $ @ endings).
KeyWord tildeKey(int n, Mods m) {
  switch (n) {
    case 1: case 7: return navKey(Nav::Home, m);
    case 2: return navKey(Nav::Ins, m);
    case 3: return navKey(Nav::Del, m);
    case 4: case 8: return navKey(Nav::End, m);
    case 5: return navKey(Nav::PgUp, m);
    case 6: return navKey(Nav::PgDn, m);
    case 11: case 12: case 13: case 14: case 15: return functionKey(n - 10, m);
    case 17: case 18: case 19: case 20: case 21: return functionKey(n - 11, m);
    case 23: case 24: return functionKey(n - 12, m);
    default: return 0;
  }
}

// The parameters of a sequence, at most eight, in place: a key decodes
// without allocating.
class Numbers {
 public:
  explicit Numbers(std::string_view params) {
    std::size_t i = 0;
    while (i <= params.size() && size_ < values_.size()) {
      const std::size_t j = std::min(params.find(';', i), params.size());
      std::from_chars(params.data() + i, params.data() + j, values_[size_++]);
      i = j + 1;
    }
  }
  std::size_t size() const { return size_; }
  int operator[](std::size_t i) const { return values_[i]; }

 private:
  std::array<int, 8> values_{};
  std::size_t size_ = 0;
};

Parsed mousePress(int button, int x, int y, std::size_t used) {
  // Motion, wheel and the extra buttons are not presses the kit knows.
  if ((button & (32 | 64 | 128)) != 0 || x < 1 || y < 1) return skip(used);
  constexpr std::array<Byte, 3> scans{kit::scan::MouseLeft, kit::scan::MouseMiddle,
                                      kit::scan::MouseRight};
  const int b = button & 3;
  if (b == 3) return skip(used);  // X10 release
  return {Parsed::Event, InputEvent{makeKey(scans[b], 0), true, x, y}, used};
}

// "ESC [ M" then button, column, row, each + 32.
Parsed x10Mouse(std::string_view b) {
  if (b.size() < 6) return incomplete();
  return mousePress(at(b, 3) - 32, at(b, 4) - 32, at(b, 5) - 32, 6);
}

// "ESC [ < button ; column ; row M" (press) or "... m" (release).
Parsed sgrMouse(std::string_view b) {
  for (std::size_t j = 3; j < b.size(); ++j) {
    const char c = b[j];
    if (c == 'M' || c == 'm') {
      const Numbers v(b.substr(3, j - 3));
      if (c == 'm' || v.size() != 3) return skip(j + 1);
      return mousePress(v[0], v[1], v[2], j + 1);
    }
    if ((c < '0' || c > '9') && c != ';') return skip(j);
    if (j >= MaxSequence) return skip(j);
  }
  return incomplete();
}

// Kitty sends its function keys (media, lone modifiers) as private-use code
// points: keys the PC keyboard has no word for, not letters.
bool privateUse(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

// xterm's eightBitInput: Alt sets the top bit of a printable ASCII byte (or
// of DEL). Lower bytes would be C1 controls, which no key sends.
KeyWord metaKey(char32_t c) { return c >= 0xA0 && c <= 0xFF ? altAsciiKey(c & 0x7F) : 0; }

// The key of a typed character, with Alt held or not. A Russian letter with
// Alt is the key it lies on, so Alt+Ч is Alt+X. U+00A0..U+00FF that code page
// 866 has no byte for is the UTF-8 form of an eight-bit meta byte: Alt. Any
// other letter it has no byte for is the key that says so.
KeyWord charKey(char32_t c, bool alt) {
  if (c < 0x80) return alt ? altAsciiKey(static_cast<Byte>(c)) : asciiKey(static_cast<Byte>(c));
  const auto byte = kit::cp866::fromCodePoint(c);
  if (!byte) return c <= 0xFF ? metaKey(c) : privateUse(c) ? 0 : kit::key::NotInCodePage;
  if (*byte < 0x80) return 0;  // the PC symbols are shown, never typed
  // Without Alt no scan code: the layout is the terminal's.
  return alt ? makeKey(russianLayoutScan(*byte), 0) : makeKey(0, *byte);
}

// A key by its character code and xterm modifier parameter: modifyOtherKeys
// (CSI 27 ; m ; c ~) and the CSI u form (CSI c ; m u).
KeyWord otherKey(int code, int modifiers) {
  if (code < 0 || code > 0x10FFFF) return 0;
  const Mods m = xtermMods(modifiers);
  const auto c = static_cast<char32_t>(code);
  if (m.ctrl && m.alt) return 0;
  if (m.ctrl && c >= 0x40 && c < 0x80) return asciiKey(static_cast<Byte>(c & 0x1F));
  if (m.ctrl) return charKey(c, false);
  return charKey(c, m.alt);
}

KeyWord csiKey(std::string_view params, char final) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return 0;  // private replies
  const Numbers v(params);
  const Mods m = xtermMods(v.size() >= 2 ? v[1] : 1);
  if (const auto nav = cursorLetter(final)) return navKey(*nav, m);
  switch (final) {
    case 'a': return navKey(Nav::Up, {});  // rxvt Shift+arrows
    case 'b': return navKey(Nav::Down, {});
    case 'c': return navKey(Nav::Right, {});
    case 'd': return navKey(Nav::Left, {});
    case 'P': case 'Q': case 'R': case 'S': return functionKey(final - 'P' + 1, m);
    case 'Z': return makeKey(0x0F, 0);  // Shift+Tab
    case '~': return v[0] == 27 && v.size() == 3 ? otherKey(v[2], v[1]) : tildeKey(v[0], m);
    case 'u': return otherKey(v[0], v.size() >= 2 ? v[1] : 1);
    case '^': return tildeKey(v[0], {m.shift, m.alt, true});
    case '$': return tildeKey(v[0], {true, m.alt, m.ctrl});
    case '@': return tildeKey(v[0], {true, m.alt, true});
    default: return 0;
  }
}

Parsed csi(std::string_view b) {
  if (b.size() < 3) return incomplete();
  if (b[2] == '[') {  // Linux console F1..F5
    if (b.size() < 4) return incomplete();
    return b[3] >= 'A' && b[3] <= 'E' ? keyOf(functionKey(b[3] - 'A' + 1, {}), 4) : skip(4);
  }
  if (b[2] == 'M') return x10Mouse(b);
  if (b[2] == '<') return sgrMouse(b);
  std::size_t j = 2;
  while (j < b.size() && at(b, j) >= 0x30 && at(b, j) <= 0x3F) ++j;
  const std::size_t paramEnd = j;
  while (j < b.size() && at(b, j) >= 0x20 && at(b, j) <= 0x2F && b[j] != '$') ++j;
  if (j >= b.size()) return j >= MaxSequence ? skip(j) : incomplete();
  const Byte f = at(b, j);
  if ((f < 0x40 || f > 0x7E) && f != '$') return skip(j);  // broken off: drop what came
  if (paramEnd != j && f != '$') return skip(j + 1);      // intermediates: no key of ours
  return keyOf(csiKey(b.substr(2, paramEnd - 2), static_cast<char>(f)), j + 1);
}

// "ESC O" sequences: cursor keys in application mode, F1..F4, rxvt's
// Ctrl+arrows, the keypad in application mode.
Parsed ss3(std::string_view b) {
  std::size_t j = 2;
  while (j < b.size() && b[j] >= '0' && b[j] <= '9') ++j;
  if (j >= b.size()) return incomplete();
  int mod = 1;
  std::from_chars(b.data() + 2, b.data() + j, mod);
  const char f = b[j];
  const Mods m = xtermMods(mod);
  const std::size_t used = j + 1;
  if (const auto nav = cursorLetter(f)) return keyOf(navKey(*nav, m), used);
  if (f >= 'P' && f <= 'S') return keyOf(functionKey(f - 'P' + 1, m), used);
  switch (f) {
    case 'a': return keyOf(navKey(Nav::Up, {false, false, true}), used);
    case 'b': return keyOf(navKey(Nav::Down, {false, false, true}), used);
    case 'c': return keyOf(navKey(Nav::Right, {false, false, true}), used);
    case 'd': return keyOf(navKey(Nav::Left, {false, false, true}), used);
    case 'M': return keyOf(kit::key::Enter, used);
    default: break;
  }
  constexpr std::string_view keypad = "*+,-./0123456789";  // 'j'..'y'
  if (f >= 'j' && f <= 'y') return keyOf(asciiKey(static_cast<Byte>(keypad[f - 'j'])), used);
  return skip(used);
}

// A byte that begins no UTF-8 character: an eight-bit meta key, else dropped.
Parsed strayByte(std::string_view b) { return keyOf(metaKey(at(b, 0)), 1); }

Parsed plain(std::string_view b, bool final) {
  const kit::utf8::Decoded d = kit::utf8::decode(b);
  if (d.kind == kit::utf8::Decoded::Truncated) return final ? strayByte(b) : incomplete();
  if (d.kind == kit::utf8::Decoded::Invalid) return strayByte(b);
  return keyOf(charKey(d.c, false), d.length);
}

Parsed parse(std::string_view b, bool final);

// ESC followed by more: a sequence, or Alt with a key.
Parsed escape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? keyOf(kit::key::Esc, 1) : incomplete();
  const Byte c = at(b, 1);
  if ((c == '[' || c == 'O') && b.size() == 2 && final) return keyOf(altAsciiKey(c), 2);
  if (c == '[') return csi(b);
  if (c == 'O') return ss3(b);
  if (c == 0x1b) {
    // Alt+Esc, or rxvt's Alt with a cursor key (ESC ESC [ A): the key alone.
    if (b.size() == 2) return final ? keyOf(kit::key::AltEsc, 2) : incomplete();
    if (b[2] != '[' && b[2] != 'O') return keyOf(kit::key::AltEsc, 2);
    Parsed inner = parse(b.substr(1), final);
    if (inner.kind != Parsed::Incomplete) inner.used += 1;
    return inner;
  }
  if (c < 0x80) return keyOf(altAsciiKey(c), 2);
  const kit::utf8::Decoded d = kit::utf8::decode(b.substr(1));
  if (d.kind == kit::utf8::Decoded::Truncated) return incomplete();
  if (d.kind == kit::utf8::Decoded::Invalid) return skip(2);
  return keyOf(charKey(d.c, true), 1 + d.length);
}

Parsed parse(std::string_view b, bool final) {
  Parsed p = b[0] == Esc ? escape(b, final) : plain(b, final);
  // Once no more bytes are coming, an unfinished sequence is dropped whole.
  if (p.kind == Parsed::Incomplete && final) return skip(b.size());
  return p;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::uint64_t nowMs) {
  if (bytes.empty()) return;
  pending_ += bytes;
  lastFeedMs_ = nowMs;
}

std::optional<kit::InputEvent> KeyDecoder::next(std::uint64_t nowMs) {
  while (!pending_.empty()) {
    const bool final = nowMs >= lastFeedMs_ + EscDelayMs;
    const Parsed p = parse(pending_, final);
    if (p.kind == Parsed::Incomplete) return std::nullopt;
    pending_.erase(0, std::max<std::size_t>(p.used, 1));
    if (p.kind == Parsed::Event) return p.event;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> KeyDecoder::deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastFeedMs_ + EscDelayMs;
}

}  // namespace terminal
