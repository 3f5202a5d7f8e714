// Whether the program can run on a terminal, decided before anything is sent
// to it or any mode is changed: both descriptors are terminals and the
// terminal type is known and can place the cursor, the locale's character set
// can show the program's texts (terminal_charset.h), and enough descriptors
// are free for the terminal and a run's files.
#pragma once

#include <optional>
#include <string>

namespace terminal {

// Why the terminal cannot be used, then on a second line what to do (English,
// no line end); nothing when it can. `term` is the terminal type ($TERM; unset counts as
// empty). Reads the terminfo database, writes nothing.
std::optional<std::string> unusableTerminal(int inputFd, int outputFd, const std::string& term);

}  // namespace terminal
