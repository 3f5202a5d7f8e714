#include "shell/command_line.h"

#include "shell/version.h"

namespace shell {
namespace {

constexpr std::string_view UsageLine = "Usage: tst [--help | --version]\n";

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    if (arg == "--help") return {CommandLineAction::Help, {}};
    if (arg == "--version") return {CommandLineAction::Version, {}};
    return {CommandLineAction::Usage, std::string(arg)};
  }
  return {};
}

std::string versionText() { return "tst " + std::string(programVersion()) + "\n"; }

std::string helpText() {
  return std::string(UsageLine) +
         "A text-mode test-administration program: open a test library, take a test,\n"
         "read its result on the screen and in a results file.\n"
         "\n"
         "Start it without options in a terminal of at least 80 x 25, in the directory\n"
         "that holds the library: it reads tst.bib and config.tst there and writes\n"
         "config.tst, tstout.txt and tstout.bak there. Leave it with Alt+X.\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Its texts and files are in code page 866; to read the results in a UTF-8\n"
         "terminal or editor: iconv -f CP866 tstout.txt\n"
         "\n"
         "Exit status: 0 after a normal end, 2 for a bad option, 69 when the terminal\n"
         "cannot be used, the run-time error's number after a run-time error.\n"
         "See tst(1).\n";
}

std::string usageErrorText(std::string_view offending) {
  const bool option = offending.starts_with('-');
  return "tst: " + std::string(option ? "unrecognized option '" : "unexpected argument '") +
         std::string(offending) + "'\n" + std::string(UsageLine) +
         "Try 'tst --help' for more information.\n";
}

}  // namespace shell
