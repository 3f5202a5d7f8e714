// The command line: --help, --version, the results store options
// (--results-db PATH, --respondent NAME) and take mode (--take LIBRARY
// --test N|TITLE and its settings); anything else is a usage error. Decided
// before the terminal is touched.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// Exit statuses of the command line and of the terminal check, apart from
// the run-time error numbers (1..255 of the run-time library, 2..162 in use).
inline constexpr int UsageStatus = 2;
inline constexpr int NoTerminalStatus = 69;
// Take mode's own ends: the run interrupted with Esc, no name given at the
// name window, and a second run refused by --once.
inline constexpr int TakeInterruptedStatus = 170;
inline constexpr int NoNameStatus = 171;
inline constexpr int OnceRefusedStatus = 172;

enum class CommandLineAction { Run, Help, Version, Usage };

// Take mode: one test of one library, its settings given here as the menu
// would set them; nothing else of the program is reachable.
struct TakeOptions {
  std::string library;  // the path as given (the file system's bytes)
  std::string test;     // all digits: the number in the pick list; else the title (UTF-8)
  std::optional<int> randomCount;  // --random N: questions drawn at random, 1..99
  std::optional<int> timeLimit;    // --time-limit S: seconds, 0..600 (0: none)
  bool noClear = false;            // the window is not cleared before each question
  bool noScreen = false;           // no result on the screen
  std::optional<std::string> resultsFile;  // file output on, to this name (UTF-8)
  bool overwrite = false;                  // the overwrite form instead of appending
  bool askName = false;                    // the respondent types the name first
  bool once = false;                       // no second completed run in the store
  bool plain = false;                      // plain lines, no screen control at all
};

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  std::string offending;  // the argument a usage error is about
  std::string problem;    // what is wrong with it, for the usage error
  std::optional<std::string> resultsDb;  // as given, when given
  std::string respondent;                // UTF-8; empty when not given
  std::optional<TakeOptions> take;       // take mode, when --take is given
};

// argv[1..] in order: --help or --version answers at once, the first
// argument that is neither an option nor an option's value is a usage error.
// An option's value is the next argument or follows "=" in the same one.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// "tst 1.0" and a line end, for standard output.
std::string versionText();
// The help for standard output.
std::string helpText();
// The usage error for standard error.
std::string usageErrorText(const CommandLine& line);

}  // namespace shell
