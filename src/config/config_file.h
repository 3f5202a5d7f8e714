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
// A file above MaxConfigFileBytes is no configuration (a save writes some
// 170 bytes): it is not read, a line says so, and the load returns false.
inline constexpr long long MaxConfigFileBytes = 64 * 1024;
bool loadConfig(Settings& settings, kit::Screen& screen, const files::FileSystem& files);
// Writes the seven lines to the file named by ConfigFileName; the old file
// stays whole when anything fails (a run-time error).
void saveConfig(const Settings& settings, kit::Screen& screen, const files::FileSystem& files);
// Whether the file named by ConfigFileName already holds, byte for byte,
// what saveConfig would write: the save at exit is then left out, so that a
// configuration file another user owns is never rewritten for nothing.
bool configFileHolds(const Settings& settings, const files::FileSystem& files);
// Whether a save's run-time error says the file or its directory may not
// be written (access denied, a read-only file system).
bool isWriteRefusal(int runTimeError);

}  // namespace config
