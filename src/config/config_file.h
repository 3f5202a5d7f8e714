// The configuration file: the seven colours of Settings as keyword lines,
// loaded at start-up and on demand, saved on demand and at exit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "kit/console.h"
#include "kit/screen.h"
#include "ui/file_system.h"

namespace config {

// Cut at the first ";", blanks trimmed at both ends, runs of blanks made one.
Text cleanConfigText(std::string_view text);

// "text/background/blink" into `slot`; false, with the bad-number line
// written and the slot unchanged, when a piece is not a number.
bool convertColour(std::string_view value, Byte& slot, kit::Console& log);

// One line of a written file, without its line end: "KEYWORD= 7/ 0/ 0".
Text configLine(std::string_view keyword, Byte colour);
// The seven lines of a save, each ended by CR LF.
std::string configFileContents(const Settings& settings);

// Reads every line of an open file into the colour slots; false when at
// least one line was rejected (the others keep their effect).
bool readConfigLines(std::FILE* file, const std::string& name, Settings& settings,
                     kit::Console& log);

// The whole load with its messages in the screen's active window. True also
// when the file does not exist.
bool loadConfig(Settings& settings, kit::Screen& screen, const ui::FileSystem& files);
// Writes the seven lines to the file named by ConfigFileName; the old file
// stays whole when anything fails (a run-time error).
void saveConfig(const Settings& settings, kit::Screen& screen, const ui::FileSystem& files);

}  // namespace config
