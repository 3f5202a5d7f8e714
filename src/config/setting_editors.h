// The editors of the two numbers and the two file names, each a line
// editor over the value part of its item in the open submenu.
#pragma once

#include "config/settings.h"
#include "kit/editor.h"

namespace config {

void editRandomCount(kit::LineEditor& editor, Settings& settings);
void editTimeLimit(kit::LineEditor& editor, Settings& settings);
void editResultsFileName(kit::LineEditor& editor, Settings& settings);
void editConfigFileName(kit::LineEditor& editor, Settings& settings);

}  // namespace config
