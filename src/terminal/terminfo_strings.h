// The strings of the terminal type ncurses was set up for, as the frame
// writer needs them.
#pragma once

#include "terminal/frame_writer.h"

namespace terminal {

// Of the current ncurses terminal (after newterm, set_term and start_color).
TerminalStrings currentTerminalStrings();
ColourMode currentColourMode();

}  // namespace terminal
