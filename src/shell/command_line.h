// The command line: the program takes only --help and --version; anything
// else is a usage error. Decided before the terminal is touched.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell {

// Exit statuses of the command line and of the terminal check, apart from
// the run-time error numbers (1..255 of the run-time library, 2..162 in use).
inline constexpr int UsageStatus = 2;
inline constexpr int NoTerminalStatus = 69;

enum class CommandLineAction { Run, Help, Version, Usage };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  std::string offending;  // the argument a usage error is about
};

// argv[1..] in order: --help or --version answers at once, the first other
// argument is a usage error.
CommandLine parseCommandLine(std::span<const std::string_view> args);

// "tst 1.0" and a line end, for standard output.
std::string versionText();
// The help for standard output.
std::string helpText();
// The usage error for standard error.
std::string usageErrorText(std::string_view offending);

}  // namespace shell
