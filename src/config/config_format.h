// The configuration file's lines: reading them into the colour slots, and
// the seven lines a save writes. Nothing here touches the screen or a path.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "kit/console.h"

namespace config {

// Cut at the first ";", blanks trimmed at both ends, runs of blanks made one.
Text cleanConfigText(std::string_view text);

// "text/background/blink" into `slot`; false, with the bad-number line
// written and the slot unchanged, when a piece is not a number.
bool convertColour(std::string_view value, Byte& slot, kit::Console& log);

// One line as read: false when it was rejected (its messages written); a
// line without "=" or with "=" first is no line of the file's and passes.
bool readConfigLine(std::string_view line, Settings& settings, kit::Console& log);

// Reads every line of an open file into the colour slots; false when at
// least one line was rejected (the others keep their effect). `name` goes
// into the report of a failed read.
bool readConfigLines(std::FILE* file, const std::string& name, Settings& settings,
                     kit::Console& log);

// One line of a written file, without its line end: "KEYWORD= 7/ 0/ 0".
Text configLine(std::string_view keyword, Byte colour);
// The seven lines of a save in keyword order, each ended by CR LF.
std::string configFileContents(const Settings& settings);

}  // namespace config
