/*
 * Each of the four editors runs the line editor on a copy of one value and, when the edit is
 * accepted, stores the value and rebuilds its menu item text from the old prefix and the new
 * value. An escaped edit, or a file name that fails the check, leaves both as they were, so value
 * and text change together.
 */
#include "config/setting_editors.h"

#include "kit/strings.h"

namespace config {

namespace {

struct NumberField {
  int row, column;
  long minimum, maximum;
};
constexpr NumberField RandomCountField{7, 24, 1, 99};
constexpr NumberField TimeLimitField{8, 24, 0, 600};
constexpr int NumberWidth = 6;
// "N of random: " and "Время (сек): " are both this long.
constexpr std::size_t NumberPrefixLength = 13;

struct NameField {
  int row, column;
};
constexpr NameField ResultsNameField{5, 40};
constexpr NameField ConfigNameField{6, 59};

// A name with a wildcard is refused, so typing *.tst keeps the old name.
bool validFileName(const Text& name) {
  return !name.empty() && name.size() <= MaxFileNameLength &&
         name.find_first_of("?*") == Text::npos;
}

void editNumber(kit::LineEditor& editor, const Settings& s, const NumberField& f,
                std::uint16_t& value, Text& itemText) {
  // From now on every edit, the file chooser's included, starts on the first character.
  editor.editCursorAtEnd = false;
  std::uint16_t edited = value;
  bool escaped = false;
  editor.editNumber("", f.row, f.column, NumberWidth, 0, s.textbodycolor, f.minimum, f.maximum,
                    escaped, edited);
  if (escaped) return;
  value = edited;
  // Only the 13 prefix characters are kept, so no old digits stay behind: going from 100 to 5
  // turns "Время (сек): 100" into "Время (сек): 5".
  itemText = itemText.substr(0, NumberPrefixLength) + kit::numberToText(value);
}

void editName(kit::LineEditor& editor, const Settings& s, const NameField& f, Text& name,
              Text& itemText) {
  editor.editCursorAtEnd = false;
  Text edited = name;
  bool escaped = false;
  editor.editText("", f.row, f.column, static_cast<int>(MaxFileNameLength), 0, s.textbodycolor,
                  s.textbodycolor, escaped, edited);
  if (escaped || !validFileName(edited)) return;
  // The stored name carries the padding too: "a.tst" is kept with seven blanks after it, which
  // DiskPath::fromShown drops again.
  name = kit::padRight(edited, static_cast<int>(MaxFileNameLength));
  itemText = itemText.substr(0, fileItemPrefix().size()) + name;
}

}  // namespace

void editRandomCount(kit::LineEditor& editor, Settings& s) {
  editNumber(editor, s, RandomCountField, s.randomCount, s.randomCountText);
}

void editTimeLimit(kit::LineEditor& editor, Settings& s) {
  editNumber(editor, s, TimeLimitField, s.timeLimit, s.timeLimitText);
}

void editResultsFileName(kit::LineEditor& editor, Settings& s) {
  editName(editor, s, ResultsNameField, s.resultsFileName, s.resultsFileText);
}

void editConfigFileName(kit::LineEditor& editor, Settings& s) {
  editName(editor, s, ConfigNameField, s.configFileName, s.configFileText);
}

}  // namespace config
