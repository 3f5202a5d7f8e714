// The strings of the terminal type ncurses was set up for, as the frame
// writer needs them.
#pragma once

#include <string>

#include "terminal/frame_writer.h"
#include "terminal/line_drawing.h"

namespace terminal {

// Whether terminfo describes the terminal type (empty: $TERM). Asked before
// newterm, which leaks its set-up when it fails; this lookup frees what it took.
bool terminalTypeKnown(const std::string& term, int outputFd);

// Of the current ncurses terminal (after newterm, set_term and start_color).
TerminalStrings currentTerminalStrings();
ColourMode currentColourMode();
// rmcup: the string that leaves the program's (alternate) screen; empty
// where the terminal type has none.
std::string currentLeaveScreenString();
// smacs, rmacs and acsc.
LineDrawing currentLineDrawing();

}  // namespace terminal
