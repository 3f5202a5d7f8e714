// The command line: --help, --version, and the results store options
// (--results-db PATH, --respondent NAME); anything else is a usage error.
// Decided before the terminal is touched.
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

enum class CommandLineAction { Run, Help, Version, Usage };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  std::string offending;  // the argument a usage error is about
  std::string problem;    // what is wrong with it, for the usage error
  std::optional<std::string> resultsDb;  // as given, when given
  std::string respondent;                // UTF-8; empty when not given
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
