#include "shell/command_line.h"

#include "kit/utf8.h"
#include "shell/version.h"

namespace shell {
namespace {

constexpr std::string_view UsageLine = "Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n";

// Whether the bytes are well-formed UTF-8, by the kit's one strict reader.
bool isUtf8(std::string_view s) {
  while (!s.empty()) {
    const kit::utf8::Decoded d = kit::utf8::decode(s);
    if (d.kind != kit::utf8::Decoded::Char) return false;
    s.remove_prefix(d.length);
  }
  return true;
}

CommandLine usage(std::string_view offending, std::string problem) {
  CommandLine line;
  line.action = CommandLineAction::Usage;
  line.offending = std::string(offending);
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") return {CommandLineAction::Help, {}, {}, {}, {}};
    if (arg == "--version") return {CommandLineAction::Version, {}, {}, {}, {}};
    std::string_view name = arg.substr(0, arg.find('='));
    if (name != "--results-db" && name != "--respondent") {
      const bool option = arg.starts_with('-');
      return usage(arg, std::string(option ? "unrecognized option '" : "unexpected argument '") +
                            std::string(arg) + "'");
    }
    std::optional<std::string_view> value;
    if (name.size() < arg.size())
      value = arg.substr(name.size() + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    if (!value || value->empty())
      return usage(arg, "option '" + std::string(name) + "' requires an argument");
    if (name == "--results-db") {
      line.resultsDb = std::string(*value);
    } else {
      if (!isUtf8(*value)) return usage(arg, "option '--respondent' takes a name in UTF-8");
      line.respondent = std::string(*value);
    }
  }
  return line;
}

std::string versionText() { return "tst " + std::string(programVersion()) + "\n"; }

std::string helpText() {
  return std::string(UsageLine) +
         "A text-mode test-administration program: open a test library, take a test,\n"
         "read its result on the screen and in a results file.\n"
         "\n"
         "Start it in a terminal of at least 80 x 25, in the directory that holds the\n"
         "library: it reads tst.bib and config.tst there and writes config.tst,\n"
         "tstout.txt and tstout.bak there. Leave it with Alt+X.\n"
         "\n"
         "  --results-db PATH  record every run, its answers and its result in the\n"
         "                     SQLite database PATH (created on first use); without\n"
         "                     it, the environment variable TST_RESULTS_DB names it\n"
         "  --respondent NAME  the name of the person taking the test, for the records\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Its texts and files are in code page 866; to read the results in a UTF-8\n"
         "terminal or editor: iconv -f CP866 tstout.txt\n"
         "\n"
         "Exit status: 0 after a normal end, 2 for a bad option, 69 when the terminal\n"
         "cannot be used, the run-time error's number after a run-time error.\n"
         "See tst(1).\n";
}

std::string usageErrorText(const CommandLine& line) {
  return "tst: " + line.problem + "\n" + std::string(UsageLine) + "Try 'tst --help' for more information.\n";
}

}  // namespace shell
