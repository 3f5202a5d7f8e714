// Everything the user can set: seven colours, five options, two numbers,
// three file names, and the menu item texts that show the current values.
// One instance, owned by the program context; the main menu shows the item
// texts by reference, so they live as long as the context.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/types.h"

namespace config {

using kit::Byte;
using kit::Text;

constexpr int ColourSlotCount = 7;
// The configuration and results file names; the library name is not held to it.
constexpr std::size_t MaxFileNameLength = 12;

struct Settings {
  Settings();

  // Colour attributes, named after their configuration keywords, in slot order.
  Byte textbodycolor = 0x07;
  Byte textselectcolor = 0x70;
  Byte framecolor = 0x07;
  Byte headercolor = 0x07;
  Byte framemenu = 0x70;
  Byte menubodycolor = 0x70;
  Byte menuselectcolor = 0x07;

  // Option flags, 0 or 1. Their texts are set when the toggles are registered.
  Byte screenOutput = 1;
  Byte fileOutput = 0;
  Byte appendResults = 1;
  Byte clearBeforeQuestion = 1;
  Byte randomiseQuestions = 0;
  Text screenOutputText;
  Text fileOutputText;
  Text appendResultsText;
  Text clearBeforeQuestionText;
  Text randomiseQuestionsText;

  std::uint16_t randomCount = 10;
  std::uint16_t timeLimit = 0;
  Text randomCountText;  // "N of random: " + value
  Text timeLimitText;    // "Время (сек): " + value

  Text configFileName = "config.tst";
  Text resultsFileName = "tstout.txt";
  Text libraryFileName = "tst.bib";
  Text configFileText;   // "Файл: " + name padded to 12
  Text resultsFileText;
};

// The 13-character prefixes of the number items and the 6-character prefix
// of the file-name items.
Text randomCountPrefix();
Text timeLimitPrefix();
Text fileItemPrefix();
// "Файл: " + the name padded with blanks to 12 characters.
Text fileItemText(std::string_view name);

// Colour slots 1..7: the field, the colour menu's item text, the dialog's
// sample text. Slot numbers outside 1..7 are a caller's fault: slot 1 is used.
Byte& colourOfSlot(Settings& settings, int slot);
Byte colourOfSlot(const Settings& settings, int slot);
Text colourItemText(int slot);
Text colourSampleText(int slot);

// Configuration keywords in file order; keyword k stands for slot
// ConfigKeywordSlots[k].
inline constexpr std::array<std::string_view, ColourSlotCount> ConfigKeywords{
    "textbodycolor", "textselectcolor", "framecolor", "headercolor",
    "menubodycolor", "menuselectcolor", "framemenu"};
inline constexpr std::array<int, ColourSlotCount> ConfigKeywordSlots{1, 2, 3, 4, 6, 7, 5};

}  // namespace config
