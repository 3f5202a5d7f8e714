// Reading configuration lines into the colour slots, and the lines a save
// writes.
#include "config/config_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/cp866.h"
#include "library/recording_console.h"

namespace config {
namespace {

using library::testing::RecordingConsole;
using namespace kit::literals;

// Checks how single configuration lines are read and written, without any file. A table feeds
// readConfigLine one line at a time into settings whose slots all hold this value, then checks the
// result, the one slot that may change and the messages logged in code page 866. The save tests go
// the other way, from colour bytes to text, and the last one passes all 256 colours through both.
// No accepted line in the table yields 0x5A, so a slot that was written can be told from one left
// alone.
constexpr Byte Before = 0x5A;  // what every slot holds before the line

// The pointer to member names the slot without an object, so the table can be built before the
// Settings that each round of the loop creates. For a rejected line, after is the value the slot
// had before.
struct LineCase {
  const char* line;
  Byte Settings::*slot;  // the slot the line names, nullptr for none
  Byte after;
  bool ok;
  std::vector<const char*> messages;
};

TEST(ConfigLine, EachLineHasItsEffectAndItsMessages) {
  // 15/1/0 gives 15 + 16 * 1 = 0x1F. A blink of 5 or 2 sets bit 7 just as 1 does, and 20 as text
  // colour runs over into the background bits as 0x14. 1234 gives 0x7B, which is 123: the fourth
  // digit is dropped. A bad second number leaves the slot alone although the 7 before it was good,
  // and logs two messages; a line without an equals sign, or with nothing before it, is passed
  // over in silence.
  const LineCase cases[] = {
      {"textBodyColor = 15/1/0 ; my colours", &Settings::textbodycolor, 0x1F, true, {}},
      {"framecolor=7", &Settings::framecolor, 0x07, true, {}},
      {"framecolor=", &Settings::framecolor, 0x00, true, {}},
      {"headercolor=7/0/5", &Settings::headercolor, 0x87, true, {}},
      {"headercolor=20/0/0", &Settings::headercolor, 0x14, true, {}},
      {"menubodycolor=1234/0/0", &Settings::menubodycolor, 0x7B, true, {}},
      {"headercolor=7/x/0", &Settings::headercolor, Before, false,
       {"ERROR IN CONFIG.KW: x/0/ -- неверное число.",
        "ERROR IN CONFIG.KW: headercolor=7/x/0 -- строка не распознана."}},
      {"textbodycolor=7 /0/0", &Settings::textbodycolor, Before, false,
       {"ERROR IN CONFIG.KW: 7 /0/0/ -- неверное число.",
        "ERROR IN CONFIG.KW: textbodycolor=7 /0/0 -- строка не распознана."}},
      {"colour=7/0/0", nullptr, Before, false,
       {"ERROR IN CONFIG.KW: colour=7/0/0 -- строка не распознана."}},
      {"; textbodycolor=7/0/0", nullptr, Before, false,
       {"ERROR IN CONFIG.KW: ; textbodycolor=7/0/0 -- строка не распознана."}},
      {"textbodycolor 7/0/0", nullptr, Before, true, {}},
      {"=7/0/0", nullptr, Before, true, {}},
      // The number form: signs, "$" and hexadecimal digits, only the low 8 bits.
      {"framemenu=$F/$7/1", &Settings::framemenu, 0xFF, true, {}},
      {"framemenu=-1", &Settings::framemenu, 0xFF, true, {}},
      {"framemenu= +2/ -0/ 2", &Settings::framemenu, 0x82, true, {}},
      {"menuselectcolor=/3", &Settings::menuselectcolor, 0x30, true, {}},
      {"menuselectcolor=1/1/1/junk", &Settings::menuselectcolor, 0x91, true, {}},
      {"MENUSELECTCOLOR  =  2/  3", &Settings::menuselectcolor, 0x32, true, {}},
      {"menuselectcolor=2 /3", &Settings::menuselectcolor, Before, false,
       {"ERROR IN CONFIG.KW: 2 /3/ -- неверное число.",
        "ERROR IN CONFIG.KW: menuselectcolor=2 /3 -- строка не распознана."}},
      // The value is at most 20 characters: the blink beyond them is not read.
      {"framecolor=1/2                  /1", &Settings::framecolor, 0x21, true, {}},
      {"framecolor=0x1", &Settings::framecolor, Before, false,
       {"ERROR IN CONFIG.KW: 0x1/ -- неверное число.",
        "ERROR IN CONFIG.KW: framecolor=0x1 -- строка не распознана."}},
      {"framecolor=\t7", &Settings::framecolor, Before, false,
       {"ERROR IN CONFIG.KW: \t7/ -- неверное число.",
        "ERROR IN CONFIG.KW: framecolor=\t7 -- строка не распознана."}},
      {"text body color=7", nullptr, Before, false,
       {"ERROR IN CONFIG.KW: text body color=7 -- строка не распознана."}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    Settings s;
    for (int slot = 1; slot <= ColourSlotCount; ++slot) colourOfSlot(s, slot) = Before;
    RecordingConsole log;
    EXPECT_EQ(readConfigLine(c.line, s, log), c.ok);
    for (int slot = 1; slot <= ColourSlotCount; ++slot) {
      const Byte* field = &colourOfSlot(s, slot);
      // The null test has to come first, since a null pointer to member must not be applied.
      // Addresses are compared, not values, because the slots may hold equal bytes.
      const bool named = c.slot != nullptr && field == &(s.*c.slot);
      EXPECT_EQ(*field, named ? c.after : Before) << "slot " << slot;
    }
    std::vector<Text> expected;
    for (const char* m : c.messages) expected.push_back(kit::cp866::fromUtf8(m));
    EXPECT_EQ(log.lines(), expected);
  }
}

TEST(ConfigLine, KeywordsMatchInEitherCaseOfCodePage866) {
  // Only the Latin keywords exist, but the comparison must not mangle the
  // upper half: a Cyrillic key is simply unknown.
  Settings s;
  RecordingConsole log;
  EXPECT_FALSE(readConfigLine("цвет=1"_866, s, log));
  EXPECT_TRUE(readConfigLine("FrameMenu=1", s, log));
  EXPECT_EQ(s.framemenu, 0x01);
}

TEST(ConfigSave, WritesTheSevenLinesInKeywordOrderEndedByCrLf) {
  Settings s;
  EXPECT_EQ(configFileContents(s),
            "TEXTBODYCOLOR= 7/ 0/ 0\r\n"
            "TEXTSELECTCOLOR= 0/ 7/ 0\r\n"
            "FRAMECOLOR= 7/ 0/ 0\r\n"
            "HEADERCOLOR= 7/ 0/ 0\r\n"
            "MENUBODYCOLOR= 0/ 7/ 0\r\n"
            "MENUSELECTCOLOR= 7/ 0/ 0\r\n"
            "FRAMEMENU= 0/ 7/ 0\r\n");
  s.framemenu = 0xFF;
  s.menubodycolor = 0x1E;
  // 0xFF splits into its low four bits, the next three and the top one: 15, 7 and 1. Likewise 0x1E
  // gives 14, 1 and 0.
  EXPECT_EQ(configLine("framemenu", s.framemenu), "FRAMEMENU=15/ 7/ 1");
  EXPECT_EQ(configLine("menubodycolor", s.menubodycolor), "MENUBODYCOLOR=14/ 1/ 0");
}

TEST(ConfigSave, EveryColourReadsBackToItself) {
  // The three numbers together cover all eight bits, so nothing is lost: 0x80 is written with a
  // blink of 1 and zeros before it, and reads back as 128.
  for (int c = 0; c < 256; ++c) {
    Settings s;
    RecordingConsole log;
    ASSERT_TRUE(readConfigLine(configLine("headercolor", Byte(c)), s, log)) << c;
    EXPECT_EQ(s.headercolor, c);
  }
}

}  // namespace
}  // namespace config
