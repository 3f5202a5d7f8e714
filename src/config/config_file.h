// The configuration file: the seven colours of Settings as keyword lines,
// loaded at start-up and on demand, saved on demand and at exit. Progress
// and errors go to the screen's active window.
#pragma once

#include "config/settings.h"
#include "kit/screen.h"
#include "files/file_system.h"

namespace config {

// Loads the file named by ConfigFileName into the colour slots. False when
// a line was rejected; true otherwise, also when the file does not exist.
// A file that exists but cannot be read (a directory) is a run-time error.
bool loadConfig(Settings& settings, kit::Screen& screen, const files::FileSystem& files);
// Writes the seven lines to the file named by ConfigFileName; the old file
// stays whole when anything fails (a run-time error).
void saveConfig(const Settings& settings, kit::Screen& screen, const files::FileSystem& files);

}  // namespace config
