// The editors of the two numbers and the two file names: what they accept,
// what they refuse, and the item texts they rebuild.
#include "config/setting_editors.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace config {
namespace {

using namespace kit::literals;
using Editor = std::function<void(kit::LineEditor&, Settings&)>;

struct EditCase {
  const char* name;
  Editor edit;
  std::function<void(kit::headless::HeadlessBackend&)> script;
  // One for each entry the editor refuses aloud. A file name with a wildcard is replaced without a
  // beep, so those rows expect 0.
  int beeps;
  Text Settings::*itemText;
  const char* shownText;  // the item text afterwards, UTF-8
};

// Keys that clear the field (the first character typed replaces the text,
// later ones are inserted) and type `text`, then Enter.
auto typed(std::string_view first, std::string_view then = {}) {
  return [first = std::string(first), then = std::string(then)](auto& b) {
    b.type(first).keys("Enter");
    // A refused entry stays in the field with the editor still open. Four Backspaces from the end
    // clear up to four characters, enough for the longest refused entries in the table, 100 and
    // 601; a longer one would leave its head in front of `then`.
    if (!then.empty()) b.keys("End Backspace Backspace Backspace Backspace").type(then).keys("Enter");
  };
}
// Esc abandons what was typed: 42 over the starting count leaves the item at 10.
auto esc(std::string_view text) {
  return [text = std::string(text)](auto& b) { b.type(text).keys("Esc"); };
}

TEST(SettingEditors, AcceptOnlyTheirRangesAndNamesAndRebuildTheItemText) {
  // The number rows stand on the edges: 0 and 100 are refused but 1 and 99 taken, 600 is taken and
  // 601 not. The name rows show that outer blanks are dropped, that a wildcard or a blank name
  // gives tstout.txt, and that 14 typed characters are cut to 12.
  const EditCase cases[] = {
      {"count 0 refused", editRandomCount, typed("0", "99"), 1, &Settings::randomCountText,
       "N of random: 99"},
      {"count 100 refused", editRandomCount, typed("100", "1"), 1, &Settings::randomCountText,
       "N of random: 1"},
      {"count not a number", editRandomCount, typed("1x", "7"), 1, &Settings::randomCountText,
       "N of random: 7"},
      {"count escaped", editRandomCount, esc("42"), 0, &Settings::randomCountText,
       "N of random: 10"},
      {"time 600", editTimeLimit, typed("600"), 0, &Settings::timeLimitText, "Время (сек): 600"},
      {"time 601 refused", editTimeLimit, typed("601", "0"), 1, &Settings::timeLimitText,
       "Время (сек): 0"},
      {"time in hexadecimal", editTimeLimit, typed("$10"), 0, &Settings::timeLimitText,
       "Время (сек): 16"},
      {"results a.txt", editResultsFileName, typed("a.txt"), 0, &Settings::resultsFileText,
       "Файл: a.txt       "},
      {"results with *", editResultsFileName, typed("*.txt"), 0, &Settings::resultsFileText,
       "Файл: tstout.txt  "},
      {"results with ?", editResultsFileName, typed("a?.txt"), 0, &Settings::resultsFileText,
       "Файл: tstout.txt  "},
      {"results blanks only", editResultsFileName, typed("   "), 0, &Settings::resultsFileText,
       "Файл: tstout.txt  "},
      {"results escaped", editResultsFileName, esc("b.txt"), 0, &Settings::resultsFileText,
       "Файл: tstout.txt  "},
      {"config a.txt", editConfigFileName, typed("  a.txt "), 0, &Settings::configFileText,
       "Файл: a.txt       "},
      {"config twelve", editConfigFileName, typed("abcdefgh.tst"), 0, &Settings::configFileText,
       "Файл: abcdefgh.tst"},
      {"config cut at twelve", editConfigFileName, typed("abcdefghijklmn"), 0,
       &Settings::configFileText, "Файл: abcdefghijkl"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new kit and new settings for each row keep beeps, leftover keys and changed texts out of
    // the next one.
    kit::headless::HeadlessKit kit;
    Settings s;
    c.script(kit.backend);
    c.edit(kit.kit.editor, s);
    // Keys left over mean an early return; the opposite case, too few keys, throws
    // ScriptExhausted.
    EXPECT_TRUE(kit.backend.scriptEmpty()) << "the editor ended before its keys";
    EXPECT_EQ(kit.backend.beeps(), c.beeps);
    EXPECT_EQ(s.*c.itemText, kit::cp866::fromUtf8(c.shownText));
    EXPECT_FALSE(kit.kit.editor.editCursorAtEnd);
  }
}

TEST(SettingEditors, StoreTheValuesTheirItemsShow) {
  kit::headless::HeadlessKit kit;
  Settings s;
  // All four editors read one queue, and each Enter ends one of them, so the calls below must
  // follow the order of the keys.
  kit.backend.type("99").keys("Enter").type("600").keys("Enter");
  kit.backend.type("a.txt").keys("Enter").type("b.cfg").keys("Enter");
  editRandomCount(kit.kit.editor, s);
  editTimeLimit(kit.kit.editor, s);
  editResultsFileName(kit.kit.editor, s);
  editConfigFileName(kit.kit.editor, s);
  EXPECT_EQ(s.randomCount, 99);
  EXPECT_EQ(s.timeLimit, 600);
  // The stored name keeps its padding: five characters and seven blanks make twelve.
  EXPECT_EQ(s.resultsFileName, "a.txt       ");
  EXPECT_EQ(s.configFileName, "b.cfg       ");
}

TEST(SettingEditors, EditOverTheValuePartOfTheirItemsStartingOnTheFirstCharacter) {
  const struct {
    Editor edit;
    int row, column;
    const char* start;
  } fields[] = {
      {editRandomCount, 7, 24, "10"},
      {editTimeLimit, 8, 24, "0"},
      {editResultsFileName, 5, 40, "tstout.txt"},
      {editConfigFileName, 6, 59, "config.tst"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.row);
    kit::headless::HeadlessKit kit;
    Settings s;
    // No keys are queued, so the first read throws and leaves the screen just as the editor drew
    // it.
    EXPECT_THROW(f.edit(kit.kit.editor, s), kit::headless::ScriptExhausted);
    // Twelve cells are read but just the length of `start` is compared; for the time that is the
    // single 0.
    EXPECT_EQ(kit.backend.text(f.column, f.row, 12).substr(0, std::string(f.start).size()),
              f.start);
    EXPECT_EQ(kit.backend.attr(f.column, f.row), s.textbodycolor);
    EXPECT_EQ(kit.backend.shownCursor().x, f.column);
    EXPECT_EQ(kit.backend.shownCursor().y, f.row);
  }
}

}  // namespace
}  // namespace config
