/*
 * Turns the program's arguments into a CommandLine, or into a usage error with its problem in
 * words. parseCommandLine walks the arguments once, left to right, looks each name up in the
 * tables, and hands flags to setFlag and values to takeValue. Rules between options wait for
 * conflict after the walk, since options may come in any order. The code only returns values and
 * texts: it opens no file or store and prints nothing.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <charconv>

#include "config/settings.h"
#include "kit/cp866.h"
#include "kit/utf8.h"
#include "version/version.h"

namespace shell {
namespace {

// Shared by the help and the usage error, which both append their own text directly, so it has to
// end with a newline.
constexpr std::string_view UsageLine =
    "Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n"
    "       tst --take LIBRARY --test N|TITLE [take options] [--results-db PATH]\n";

// Whether the bytes are well-formed UTF-8, by the kit's one strict reader.
bool isUtf8(std::string_view s) {
  // Each pass drops one decoded character from the front, so a sequence cut short or malformed
  // anywhere is found; an empty string passes.
  while (!s.empty()) {
    const kit::utf8::Decoded d = kit::utf8::decode(s);
    if (d.kind != kit::utf8::Decoded::Char) return false;
    s.remove_prefix(d.length);
  }
  return true;
}

CommandLine usage(std::string_view offending, std::string problem) {
  // Starts from a fresh CommandLine, so values taken from earlier arguments do not travel with the
  // error.
  CommandLine line;
  line.action = CommandLineAction::Usage;
  line.offending = std::string(offending);
  line.problem = std::move(problem);
  return line;
}

// The options that take a value, and the flags.
constexpr std::string_view ValueOptions[] = {"--results-db", "--respondent", "--take",       "--test",
                                             "--random",     "--time-limit", "--results-file"};
// A new flag also needs its line in setFlag, which silently passes over a name it does not know,
// and an entry in TakeOnly if it means something in take mode only.
constexpr std::string_view Flags[] = {"--no-clear", "--no-screen", "--overwrite", "--ask-name", "--once", "--plain"};
// Options that mean something in take mode only.
constexpr std::string_view TakeOnly[] = {"--test",      "--random",    "--time-limit", "--results-file",
                                         "--no-clear",  "--no-screen", "--overwrite",  "--ask-name",
                                         "--once",      "--plain"};

bool among(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A whole decimal number within the range the menu's field allows.
std::optional<int> numberIn(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the "x" and is refused, as are "", " 5" and
  // "+5", which from_chars does not read, and a number too large for int. "-5" does parse, and it
  // is the lower bound that refuses it.
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// A results file name as the menu's field takes it: at most 12 characters
// of code page 866, no wildcard.
bool validResultsName(std::string_view utf8) {
  const kit::Text name = kit::cp866::fromUtf8(utf8);
  // A character code page 866 cannot hold does not survive the way there and back, so comparing
  // with the original refuses it. The length is that of the converted name, one byte a character,
  // so twelve Cyrillic letters fit although they take 24 bytes in UTF-8.
  return kit::cp866::toUtf8(name) == utf8 && name.size() <= config::MaxFileNameLength &&
         name.find_first_of("?* ") == kit::Text::npos;
}

// Sets one option's value; the problem when it is not one the option takes.
std::optional<std::string> takeValue(CommandLine& line, TakeOptions& take, std::string_view name,
                                     std::string_view value) {
  // The names compared here are those of ValueOptions; one added only to that table would have its
  // value accepted and dropped. An option given twice keeps its last value.
  if (name == "--results-db") {
    line.resultsDb = std::string(value);
  } else if (name == "--respondent") {
    if (!isUtf8(value)) return "option '--respondent' takes a name in UTF-8";
    line.respondent = std::string(value);
  } else if (name == "--take") {
    take.library = std::string(value);
  } else if (name == "--test") {
    if (!isUtf8(value)) return "option '--test' takes a number or a title in UTF-8";
    // Kept as text whether it is a number or a title; telling the two apart needs the library,
    // which is not open yet.
    take.test = std::string(value);
  } else if (name == "--random") {
    take.randomCount = numberIn(value, 1, 99);
    // numberIn's empty result doubles as the error, so a refused number never stays behind as "not
    // given".
    if (!take.randomCount) return "option '--random' takes a number from 1 to 99";
  } else if (name == "--time-limit") {
    take.timeLimit = numberIn(value, 0, 600);
    // Tests whether a number is there, not its value: 0 is a valid limit and means none.
    if (!take.timeLimit) return "option '--time-limit' takes seconds from 0 to 600";
  } else if (name == "--results-file") {
    if (!validResultsName(value))
      return "option '--results-file' takes a name of at most 12 characters, without blanks or wildcards";
    take.resultsFile = std::string(value);
  }
  return std::nullopt;
}

void setFlag(TakeOptions& take, std::string_view name) {
  if (name == "--no-clear") take.noClear = true;
  if (name == "--no-screen") take.noScreen = true;
  if (name == "--overwrite") take.overwrite = true;
  if (name == "--ask-name") take.askName = true;
  if (name == "--once") take.once = true;
  if (name == "--plain") take.plain = true;
}

// What the options given together do not allow.
std::optional<std::string> conflict(const TakeOptions& take, bool taking, std::string_view firstTakeOnly) {
  // Comes first, so "--once" alone is told that it needs '--take' before any rule inside take mode
  // is looked at. The option named is the first such one on the line.
  if (!taking && !firstTakeOnly.empty()) return "option '" + std::string(firstTakeOnly) + "' needs '--take'";
  if (!taking) return std::nullopt;
  if (take.test.empty()) return "option '--take' needs '--test N' or '--test TITLE'";
  if (take.overwrite && !take.resultsFile) return "option '--overwrite' needs '--results-file'";
  return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  TakeOptions take;
  bool taking = false;
  std::string firstTakeOnly;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Ends the walk at once, so later arguments are not looked at, but an error before it has
    // already been returned. As the value of an option, in "--take --help", it is consumed below
    // and never reaches this test.
    if (arg == "--help") return {CommandLineAction::Help, {}, {}, {}, {}, {}};
    if (arg == "--version") return {CommandLineAction::Version, {}, {}, {}, {}, {}};
    // Without "=" find gives npos and the name is the whole argument. Only the first "=" splits:
    // "--results-db=a=b" has the name "--results-db" and the value "a=b".
    const std::string_view name = arg.substr(0, arg.find('='));
    // Looks up the whole argument, not the name, so "--once=1" is no flag; as its name is not in
    // ValueOptions either, it ends as an unrecognized option.
    const bool flag = among(arg, Flags);
    if (!flag && !among(name, ValueOptions)) {
      const bool option = arg.starts_with('-');
      return usage(arg, std::string(option ? "unrecognized option '" : "unexpected argument '") +
                            std::string(arg) + "'");
    }
    // Only noted here, not refused, because '--take' may still follow: "--test 3 --take LIBRARY"
    // is as good as the other order.
    if (among(name, TakeOnly) && firstTakeOnly.empty()) firstTakeOnly = std::string(name);
    if (flag) {
      setFlag(take, arg);
      continue;
    }
    // "--random=5" carries its value; "--random 5" takes the next argument, and ++i keeps the loop
    // from reading that "5" as an argument of its own. The next argument is taken even when it
    // begins with "-", so "--random --once" fails on the number.
    std::optional<std::string_view> value;
    if (name.size() < arg.size())
      value = arg.substr(name.size() + 1);
    else if (i + 1 < args.size())
      value = args[++i];
    // "--random=" has an empty value and is refused here; it does not reach for the next argument.
    // An option at the end of the line has no value at all. takeValue can therefore count on a
    // value that is not empty, which lets conflict read an empty test as "not given".
    if (!value || value->empty())
      return usage(arg, "option '" + std::string(name) + "' requires an argument");
    if (name == "--take") taking = true;
    if (const auto problem = takeValue(line, take, name, *value)) return usage(arg, *problem);
  }
  if (const auto problem = conflict(take, taking, firstTakeOnly)) return usage(firstTakeOnly, *problem);
  // The take options are handed over only in take mode; otherwise conflict has made sure that none
  // was given.
  if (taking) line.take = std::move(take);
  return line;
}

std::string versionText() { return "tst " + std::string(version::programVersion()) + "\n"; }

std::string helpText() {
  // The ranges and the 12-character limit are written out by hand here and in takeValue's
  // messages, so a changed limit has to be changed in each place.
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
         "Take mode runs one test and nothing else: no menu, no library prompt, no\n"
         "exit question; the colours come from config.tst, which is never written.\n"
         "  --take LIBRARY     the library file\n"
         "  --test N|TITLE     the test: its number in the list, or its title\n"
         "  --random N         ask N questions drawn at random (1..99)\n"
         "  --time-limit S     the time limit in seconds (0..600, 0: none)\n"
         "  --no-clear         do not clear the window before each question\n"
         "  --no-screen        do not show the result on the screen\n"
         "  --results-file NAME  write the result to NAME (appended; at most 12\n"
         "                     characters, in the current directory)\n"
         "  --overwrite        the results file is rewritten, the old one backed up\n"
         "  --ask-name         ask the respondent's name before the run\n"
         "  --once             refuse a second completed run of this test by this\n"
         "                     login (and respondent) recorded in the results store\n"
         "  --plain            plain lines instead of the screen, for a screen reader,\n"
         "                     a braille display, TERM=dumb or a script: the answer is\n"
         "                     its number and Enter, ? repeats the question\n"
         "\n"
         "Its texts and files are in code page 866; to read the results in a UTF-8\n"
         "terminal or editor: iconv -f CP866 tstout.txt\n"
         "\n"
         "Exit status: 0 after a normal end (in take mode: the run reached its end or\n"
         "its time limit), 2 for a bad option (in take mode also a library that cannot\n"
         "be read or a test that is not in it), 69 when the terminal cannot be used,\n"
         "130 when the break key ended it; in take mode 170 when the run was\n"
         "interrupted with Esc, 171 when no name was given, 172 when --once refused\n"
         "the run; the run-time error's number after a run-time error.\n"
         "See tst(1).\n";
}

std::string usageErrorText(const CommandLine& line) {
  // Expects a line made by usage(), whose problem has neither prefix nor newline: "--overwrite"
  // without a file gives "tst: option '--overwrite' needs '--results-file'", then the usage lines
  // and the hint.
  return "tst: " + line.problem + "\n" + std::string(UsageLine) + "Try 'tst --help' for more information.\n";
}

}  // namespace shell
