#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::InputEvent;
using kit::KeyWord;
using kit::makeKey;
using terminal::KeyDecoder;
namespace key = kit::key;

// A list of expected key words.
std::vector<KeyWord> keys(std::initializer_list<KeyWord> k) { return k; }

struct Decoded {
  std::vector<KeyWord> keys;
  std::vector<InputEvent> mouse;
};

// Feeds everything at once, takes what is complete, then lets the delay run out.
Decoded decodeAll(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes, 1000);
  Decoded out;
  auto take = [&](std::uint64_t now) {
    while (auto e = d.next(now)) {
      if (e->mouse) out.mouse.push_back(*e);
      out.keys.push_back(e->key);
    }
  };
  take(1000);
  take(1000 + KeyDecoder::EscDelayMs);
  EXPECT_FALSE(d.deadline());
  return out;
}

struct Case {
  std::string terminal;
  std::string bytes;
  std::vector<KeyWord> expected;
};

std::string show(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1b) out += "ESC";
    else if (c < 0x20 || c >= 0x7f) out += "\\x" + std::to_string(c);
    else out += static_cast<char>(c);
  }
  return out;
}

// The case by its name, so that ctest lists it readably.
void PrintTo(const Case& c, std::ostream* os) { *os << c.terminal << ": " << show(c.bytes); }

class KeyTable : public testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesToPcKeyWord) {
  const Case& c = GetParam();
  const Decoded d = decodeAll(c.bytes);
  EXPECT_EQ(d.keys, c.expected) << c.terminal << ": " << show(c.bytes);
  EXPECT_TRUE(d.mouse.empty());
}

// Every key of the PC keyboard table with what each terminal sends for it
// ("" where the terminal sends nothing of its own, as the Linux console for
// the Ctrl+cursor keys). xterm also stands for GNOME Terminal and Konsole;
// its second column is the cursor keys' application mode.
struct TerminalKey {
  const char* name;
  KeyWord word;
  const char *xterm, *xtermApp, *tmux, *rxvt, *linux;
};

constexpr TerminalKey PcKeys[] = {
    {"Esc", 0x011B, "\x1b", "", "\x1b", "\x1b", "\x1b"},
    {"Enter", 0x1C0D, "\r", "", "\r", "\r", "\r"},
    {"Backspace", 0x0E08, "\x7f", "", "\x7f", "\x08", "\x7f"},
    {"Tab", 0x0F09, "\t", "", "\t", "\t", "\t"},
    {"Up", 0x4800, "\x1b[A", "\x1bOA", "\x1b[A", "\x1b[A", "\x1b[A"},
    {"Down", 0x5000, "\x1b[B", "\x1bOB", "\x1b[B", "\x1b[B", "\x1b[B"},
    {"Left", 0x4B00, "\x1b[D", "\x1bOD", "\x1b[D", "\x1b[D", "\x1b[D"},
    {"Right", 0x4D00, "\x1b[C", "\x1bOC", "\x1b[C", "\x1b[C", "\x1b[C"},
    {"Home", 0x4700, "\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x1b[1~"},
    {"End", 0x4F00, "\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x1b[4~"},
    {"PgUp", 0x4900, "\x1b[5~", "", "\x1b[5~", "\x1b[5~", "\x1b[5~"},
    {"PgDn", 0x5100, "\x1b[6~", "", "\x1b[6~", "\x1b[6~", "\x1b[6~"},
    {"Ins", 0x5200, "\x1b[2~", "", "\x1b[2~", "\x1b[2~", "\x1b[2~"},
    {"Del", 0x5300, "\x1b[3~", "", "\x1b[3~", "\x1b[3~", "\x1b[3~"},
    {"Ctrl+Left", 0x7300, "\x1b[1;5D", "", "\x1b[1;5D", "\x1bOd", ""},
    {"Ctrl+Right", 0x7400, "\x1b[1;5C", "", "\x1b[1;5C", "\x1bOc", ""},
    {"Ctrl+End", 0x7500, "\x1b[1;5F", "", "\x1b[1;5F", "\x1b[8^", ""},
    {"Ctrl+Home", 0x7700, "\x1b[1;5H", "", "\x1b[1;5H", "\x1b[7^", ""},
    {"F1", 0x3B00, "\x1bOP", "", "\x1bOP", "\x1b[11~", "\x1b[[A"},
    {"F2", 0x3C00, "\x1bOQ", "", "\x1bOQ", "\x1b[12~", "\x1b[[B"},
    {"F3", 0x3D00, "\x1bOR", "", "\x1bOR", "\x1b[13~", "\x1b[[C"},
    {"F4", 0x3E00, "\x1bOS", "", "\x1bOS", "\x1b[14~", "\x1b[[D"},
    {"F5", 0x3F00, "\x1b[15~", "", "\x1b[15~", "\x1b[15~", "\x1b[[E"},
    {"F6", 0x4000, "\x1b[17~", "", "\x1b[17~", "\x1b[17~", "\x1b[17~"},
    {"F7", 0x4100, "\x1b[18~", "", "\x1b[18~", "\x1b[18~", "\x1b[18~"},
    {"F8", 0x4200, "\x1b[19~", "", "\x1b[19~", "\x1b[19~", "\x1b[19~"},
    {"F9", 0x4300, "\x1b[20~", "", "\x1b[20~", "\x1b[20~", "\x1b[20~"},
    {"F10", 0x4400, "\x1b[21~", "", "\x1b[21~", "\x1b[21~", "\x1b[21~"},
};

std::vector<Case> pcKeyCases() {
  std::vector<Case> out;
  for (const TerminalKey& k : PcKeys) {
    const std::pair<const char*, const char*> forms[] = {{"xterm", k.xterm},
                                                         {"xterm app", k.xtermApp},
                                                         {"tmux", k.tmux},
                                                         {"rxvt", k.rxvt},
                                                         {"linux", k.linux}};
    for (const auto& [terminal, bytes] : forms) {
      if (*bytes != '\0') out.push_back({std::string(terminal) + " " + k.name, bytes, {k.word}});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(PcKeyboard, KeyTable, testing::ValuesIn(pcKeyCases()));

const KeyWord AltO = makeKey(0x18, 0), AltBracket = makeKey(0x1A, 0);

INSTANTIATE_TEST_SUITE_P(
    OtherForms, KeyTable,
    testing::Values(
        // Modifiers the table above does not use, and the rest of the function keys.
        Case{"tmux", "\x1b[1;5~", keys({key::CtrlHome})},
        Case{"xterm shift", "\x1b[1;2A", keys({key::Up})}, Case{"rxvt shift", "\x1b[a", keys({key::Up})},
        Case{"xterm ctrl", "\x1b[1;5P", keys({makeKey(0x5E, 0)})},
        // Plain keys with their US scan codes.
        Case{"all", "\x03", keys({key::CtrlC})}, Case{"keypad", "\x1bOM", keys({key::Enter})},
        Case{"all", "aZ5 ", keys({makeKey(0x1E, 'a'), makeKey(0x2C, 'Z'), makeKey(0x06, '5'),
                                  makeKey(0x39, ' ')})},
        // Alt+key and Alt+Esc.
        Case{"Alt+X", "\x1bx", keys({key::AltX})}, Case{"Alt+Shift+X", "\x1bX", keys({key::AltX})},
        Case{"Alt+C", "\x1b" "c", keys({key::AltC})}, Case{"Alt+S", "\x1bs", keys({key::AltS})},
        Case{"Alt+1", "\x1b" "1", keys({makeKey(0x78, 0)})},
        Case{"Alt+Esc", "\x1b\x1b", keys({key::AltEsc})},
        Case{"Alt+[ alone", "\x1b[", keys({AltBracket})}, Case{"Alt+O alone", "\x1bO", keys({AltO})},
        Case{"Alt+Up rxvt", "\x1b\x1b[A", keys({key::Up})},
        // Russian letters typed in UTF-8: the code page 866 byte, no scan code.
        Case{"н", "\xd0\xbd", keys({makeKey(0, 0xAD)})},
        Case{"Ая ё", "\xd0\x90\xd1\x8f \xd1\x91",
             keys({makeKey(0, 0x80), makeKey(0, 0xEF), makeKey(0x39, ' '), makeKey(0, 0xF1)})},
        Case{"Alt+ч is Alt+X", "\x1b\xd1\x87", keys({key::AltX})},
        // What has no key is dropped without taking its neighbours along.
        Case{"unknown CSI", "\x1b[99~a", keys({makeKey(0x1E, 'a')})},
        // A letter code page 866 lacks is the key that says so, for the field to refuse aloud.
        Case{"euro sign", "\xe2\x82\xac" "a", keys({kit::key::NotInCodePage, makeKey(0x1E, 'a')})},
        Case{"stray continuation", "\x80" "a", keys({makeKey(0x1E, 'a')})},
        Case{"cut short by ESC", "\x1b[1;\x1b[A", keys({key::Up})},
        Case{"run", "\x1b[A\x1b[B\x1bOP\r", keys({key::Up, key::Down, key::F1, key::Enter})}));

// Alt with a letter in each form a terminal may be set up to send it: ESC
// first (the default of most), xterm's eightBitInput (the top bit set, as a
// raw byte or, in a UTF-8 terminal, as U+0080 + c in UTF-8), xterm's
// modifyOtherKeys and the CSI u form. Alt+Ч is the key of X on the Russian
// layout; eightBitInput has no form for it (the letter is not one byte).
struct AltForm {
  const char* name;
  const char *altX, *altS, *altC, *altChe;
};

constexpr AltForm AltForms[] = {
    {"ESC prefix", "\x1bx", "\x1bs", "\x1b" "c", "\x1b\xd1\x87"},
    {"eight-bit byte", "\xf8", "\xf3", "\xe3", ""},
    {"eight-bit in UTF-8", "\xc3\xb8", "\xc3\xb3", "\xc3\xa3", ""},
    {"modifyOtherKeys", "\x1b[27;3;120~", "\x1b[27;3;115~", "\x1b[27;3;99~", "\x1b[27;3;1095~"},
    {"CSI u", "\x1b[120;3u", "\x1b[115;3u", "\x1b[99;3u", "\x1b[1095;3u"},
};

std::vector<Case> altFormCases() {
  std::vector<Case> out;
  for (const AltForm& f : AltForms) {
    const std::pair<const char*, KeyWord> keysOfForm[] = {
        {f.altX, key::AltX}, {f.altS, key::AltS}, {f.altC, key::AltC}, {f.altChe, key::AltX}};
    const char* names[] = {" Alt+X", " Alt+S", " Alt+C", " Alt+Ч"};
    for (std::size_t i = 0; i < std::size(keysOfForm); ++i) {
      const auto& [bytes, word] = keysOfForm[i];
      if (*bytes != '\0') out.push_back({std::string(f.name) + names[i], bytes, {word}});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(AltForms, KeyTable, testing::ValuesIn(altFormCases()));

INSTANTIATE_TEST_SUITE_P(
    AltFormEdges, KeyTable,
    testing::Values(
        // Shift with Alt, the capital Cyrillic letter, Alt+Enter.
        Case{"modifyOtherKeys Alt+Shift+X", "\x1b[27;4;88~", keys({key::AltX})},
        Case{"CSI u Alt+Ч capital", "\x1b[1063;3u", keys({key::AltX})},
        Case{"CSI u Alt+Enter", "\x1b[13;3u", keys({makeKey(0x1C, 0)})},
        // Without Alt the forms give the character; with Ctrl the control key.
        Case{"CSI u ч", "\x1b[1095u", keys({makeKey(0, 0xE7)})},
        Case{"modifyOtherKeys Shift+x", "\x1b[27;2;88~", keys({makeKey(0x2D, 'X')})},
        Case{"CSI u Ctrl+C", "\x1b[99;5u", keys({key::CtrlC})},
        Case{"modifyOtherKeys Ctrl+X", "\x1b[27;5;120~", keys({makeKey(0x2D, 0x18)})},
        // No key of the PC table: Ctrl+Alt, kitty's private-use keys, beyond Unicode.
        Case{"Ctrl+Alt+X", "\x1b[27;7;120~" "a", keys({makeKey(0x1E, 'a')})},
        Case{"kitty private use", "\x1b[57399u" "a", keys({makeKey(0x1E, 'a')})},
        Case{"beyond U+10FFFF", "\x1b[1114112;3u" "a", keys({makeKey(0x1E, 'a')})},
        // An eight-bit byte that starts a UTF-8 sequence is Alt once the next
        // byte shows it is none, or once the delay runs out.
        Case{"eight-bit Alt+C then a", "\xe3" "a", keys({key::AltC, makeKey(0x1E, 'a')})},
        Case{"eight-bit Alt+C alone", "\xe3", keys({key::AltC})},
        Case{"eight-bit Alt+C Alt+X", "\xe3\xf8", keys({key::AltC, key::AltX})},
        // Code page 866's own signs in U+00A0..U+00FF are text, not Alt.
        Case{"degree sign", "\xc2\xb0", keys({makeKey(0, 0xF8)})},
        Case{"no-break space", "\xc2\xa0", keys({makeKey(0, 0xFF)})},
        // Other Latin-1 letters have no code page 866 form: the meta reading.
        Case{"Latin-1 é is Alt+I", "\xc3\xa9", keys({makeKey(0x17, 0)})},
        // C1 controls (U+0080..U+009F, raw 80..9F) are no key.
        Case{"C1 in UTF-8", "\xc2\x9b" "a", keys({makeKey(0x1E, 'a')})},
        Case{"raw C1", "\x9b" "a", keys({makeKey(0x1E, 'a')})},
        // Overlong and other malformed UTF-8 never give "/" or NUL: each of
        // its bytes is an eight-bit meta byte or nothing.
        Case{"overlong /", "\xc0\xaf", keys({makeKey(0x03, 0), makeKey(0x35, 0)})},
        Case{"overlong NUL", "\xc0\x80", keys({makeKey(0x03, 0)})},
        Case{"overlong / in three", "\xe0\x80\xaf", keys({makeKey(0x29, 0), makeKey(0x35, 0)})},
        Case{"surrogate", "\xed\xa0\x80", keys({makeKey(0x32, 0), makeKey(0x39, 0)})},
        Case{"beyond U+10FFFF in UTF-8", "\xf4\x90\x80\x80", keys({makeKey(0x14, 0)})}));

TEST(KeyDecoderMouse, SgrAndX10PressesGiveButtonScanAndCell) {
  struct MouseCase {
    std::string bytes;
    kit::Byte scan;
    int x, y;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", kit::scan::MouseLeft, 10, 5},
      {"\x1b[<2;80;25M", kit::scan::MouseRight, 80, 25},
      {"\x1b[<1;1;1M", kit::scan::MouseMiddle, 1, 1},
      {"\x1b[<16;3;4M", kit::scan::MouseLeft, 3, 4},  // with Ctrl held
      {std::string("\x1b[M") + char(32 + 0) + char(32 + 10) + char(32 + 5), kit::scan::MouseLeft, 10, 5},
      {std::string("\x1b[M") + char(32 + 2) + char(32 + 80) + char(32 + 25), kit::scan::MouseRight, 80, 25},
  };
  for (const auto& c : cases) {
    const Decoded d = decodeAll(c.bytes);
    ASSERT_EQ(d.mouse.size(), 1u) << show(c.bytes);
    EXPECT_EQ(d.mouse[0].key, makeKey(c.scan, 0)) << show(c.bytes);
    EXPECT_EQ(d.mouse[0].x, c.x);
    EXPECT_EQ(d.mouse[0].y, c.y);
  }
}

TEST(KeyDecoderMouse, ReleasesMotionAndWheelAreNotPresses) {
  const std::string x10Release = std::string("\x1b[M") + char(32 + 3) + char(33) + char(33);
  for (const std::string& s : {std::string("\x1b[<0;10;5m"), std::string("\x1b[<32;10;5M"),
                               std::string("\x1b[<64;10;5M"), std::string("\x1b[<65;10;5M"),
                               x10Release}) {
    const Decoded d = decodeAll(s + "q");
    EXPECT_TRUE(d.mouse.empty()) << show(s);
    EXPECT_EQ(d.keys, keys({makeKey(0x10, 'q')})) << show(s);
  }
}

TEST(KeyDecoderTiming, LoneEscWaitsForTheDelayAndNoLonger) {
  KeyDecoder d;
  d.feed("\x1b", 100);
  EXPECT_FALSE(d.next(100));
  EXPECT_FALSE(d.next(100 + KeyDecoder::EscDelayMs - 1));
  EXPECT_EQ(d.deadline(), 100 + KeyDecoder::EscDelayMs);
  const auto e = d.next(100 + KeyDecoder::EscDelayMs);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->key, key::Esc);
  EXPECT_FALSE(d.deadline());
}

TEST(KeyDecoderTiming, LetterInsideTheDelayIsAltLetterAfterItTwoKeys) {
  KeyDecoder inside;
  inside.feed("\x1b", 0);
  EXPECT_FALSE(inside.next(10));
  inside.feed("x", 10);
  EXPECT_EQ(inside.next(10)->key, key::AltX);

  KeyDecoder after;
  after.feed("\x1b", 0);
  EXPECT_EQ(after.next(KeyDecoder::EscDelayMs)->key, key::Esc);
  after.feed("x", 40);
  EXPECT_EQ(after.next(40)->key, makeKey(0x2D, 'x'));
}

TEST(KeyDecoderTiming, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.feed("\x1b[", 0);
  EXPECT_FALSE(d.next(5));
  d.feed("1;5", 15);
  EXPECT_FALSE(d.next(30));  // 15 ms since the last byte: still waiting
  d.feed("D", 35);
  EXPECT_EQ(d.next(35)->key, key::CtrlLeft);
  d.feed("\xd0", 50);  // half a Cyrillic letter
  EXPECT_FALSE(d.next(60));
  d.feed("\xbd", 60);
  EXPECT_EQ(d.next(60)->key, makeKey(0, 0xAD));
}

TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAfterTheDelay) {
  KeyDecoder d;
  d.feed("\x1b[1;5", 0);
  EXPECT_FALSE(d.next(KeyDecoder::EscDelayMs));
  EXPECT_FALSE(d.deadline());
  d.feed("a", 100);
  EXPECT_EQ(d.next(100)->key, makeKey(0x1E, 'a'));
}

TEST(KeyDecoderRobustness, EveryByteValueAndLongGarbageEndWithNothingHeld) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  decodeAll(all);
  decodeAll("\x1b[" + std::string(200, '1'));
  decodeAll("\x1b[<" + std::string(200, ';'));
}

}  // namespace
