// The command line: which arguments run the program, which answer at once,
// which are a usage error, and what each says.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cp866.h"
#include "shell/banner.h"
#include "shell/command_line.h"

namespace shell {
namespace {

// Feeds argument lists to parseCommandLine and checks the action it picks, the values it stores
// and the message usageErrorText builds from the result. The tests are mostly tables of cases,
// each run under a trace that prints its arguments, so a failure names its row. Parsing goes from
// left to right, and help, version or the first bad argument settles the action. Take mode has its
// own options, kept in an optional part of the result that is empty without "--take". The last
// tests hold the version and help texts to the banner and the status constants.
struct Case {
  std::vector<std::string_view> args;
  CommandLineAction action;
  const char* offending;
};

TEST(CommandLine, HelpAndVersionAreTakenInTheOrderGiven) {
  // Order decides: "--help" before "--bogus" gives help, the reverse gives a usage error. An empty
  // argument is an error whose offending text is also empty, so only the action tells it from a
  // plain run.
  const Case cases[] = {
      {{}, CommandLineAction::Run, ""},
      {{"--help"}, CommandLineAction::Help, ""},
      {{"--version"}, CommandLineAction::Version, ""},
      {{"--help", "--bogus"}, CommandLineAction::Help, ""},
      {{"--version", "--help"}, CommandLineAction::Version, ""},
      {{"--bogus", "--help"}, CommandLineAction::Usage, "--bogus"},
      {{"--results-db", "r.db", "--help"}, CommandLineAction::Help, ""},
      {{"--results-db", "r.db", "tst.bib"}, CommandLineAction::Usage, "tst.bib"},
      {{"-h"}, CommandLineAction::Usage, "-h"},
      {{"--"}, CommandLineAction::Usage, "--"},
      {{"tst.bib"}, CommandLineAction::Usage, "tst.bib"},
      {{""}, CommandLineAction::Usage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.offending, c.offending);
  }
}

TEST(CommandLine, StoreOptionsTakeTheirValueSeparateOrAfterAnEqualsSign) {
  struct StoreCase {
    std::vector<std::string_view> args;
    // Empty when the option was not given, whereas a respondent not given is an empty string.
    std::optional<std::string> resultsDb;
    std::string respondent;
  };
  // The value starts after the first equals sign, so "--results-db=x=y" gives "x=y". A separate
  // value is taken whatever it looks like: "--help" there is a file name and the action stays Run.
  const StoreCase cases[] = {
      {{"--results-db", "r.db"}, "r.db", ""},
      {{"--results-db=/srv/r.db", "--respondent", "Иванова Анна"}, "/srv/r.db", "Иванова Анна"},
      {{"--respondent=Петров"}, std::nullopt, "Петров"},
      {{"--results-db", "a.db", "--results-db", "b.db"}, "b.db", ""},  // the last one counts
      {{"--results-db", "--help"}, "--help", ""},                      // a value, as getopt takes it
      {{"--results-db=x=y"}, "x=y", ""},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLineAction::Run);
    EXPECT_EQ(line.resultsDb, c.resultsDb);
    EXPECT_EQ(line.respondent, c.respondent);
  }
}

TEST(CommandLine, UsageErrorSaysWhatIsWrongAndPointsToHelp) {
  const std::string_view bogus[] = {"--bogus"};
  // The one case that compares the whole message; the tables below compare only its beginning.
  EXPECT_EQ(usageErrorText(parseCommandLine(bogus)),
            "tst: unrecognized option '--bogus'\n"
            "Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n"
            "       tst --take LIBRARY --test N|TITLE [take options] [--results-db PATH]\n"
            "Try 'tst --help' for more information.\n");
  struct ErrorCase {
    std::vector<std::string_view> args;
    const char* first;
  };
  // An empty value counts as a missing one, in either form. Of the names, E8 must be followed by a
  // byte from 80 to BF and E2 is not one; ED A0 80 would be U+D800; C0 AF spells "/" in two bytes
  // where one is enough. A longer word such as "--results-dbx" is not matched by its beginning.
  const ErrorCase cases[] = {
      {{"tst.bib"}, "tst: unexpected argument 'tst.bib'\n"},
      {{"--results-db"}, "tst: option '--results-db' requires an argument\n"},
      {{"--results-db="}, "tst: option '--results-db' requires an argument\n"},
      {{"--respondent", ""}, "tst: option '--respondent' requires an argument\n"},
      {{"--respondent", "\xE8\xE2\xE0\xED"}, "tst: option '--respondent' takes a name in UTF-8\n"},
      {{"--respondent=\xED\xA0\x80"}, "tst: option '--respondent' takes a name in UTF-8\n"},  // a surrogate
      {{"--respondent=\xC0\xAF"}, "tst: option '--respondent' takes a name in UTF-8\n"},      // overlong
      {{"--results-dbx", "r.db"}, "tst: unrecognized option '--results-dbx'\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLineAction::Usage);
    EXPECT_TRUE(usageErrorText(line).starts_with(c.first)) << usageErrorText(line);
  }
}

TEST(CommandLine, TakeModeTakesItsSettingsAsTheMenuWould) {
  // Both ways of giving a value are mixed here, and 99 and 600 are the highest figures accepted.
  const std::string_view args[] = {"--take=lib/tst.bib", "--test", "Столицы", "--random", "99",
                                   "--time-limit=600", "--no-clear", "--no-screen", "--results-file",
                                   "класс.txt", "--overwrite", "--ask-name", "--once", "--plain", "--results-db", "r.db"};
  const CommandLine line = parseCommandLine(args);
  ASSERT_EQ(line.action, CommandLineAction::Run);
  ASSERT_TRUE(line.take.has_value());
  // A reference into line, valid only because the ASSERT above found take filled.
  const TakeOptions& t = *line.take;
  EXPECT_EQ(t.library, "lib/tst.bib");
  EXPECT_EQ(t.test, "Столицы");
  EXPECT_EQ(t.randomCount, 99);
  EXPECT_EQ(t.timeLimit, 600);
  EXPECT_TRUE(t.noClear && t.noScreen && t.overwrite && t.askName && t.once && t.plain);
  EXPECT_EQ(t.resultsFile, "класс.txt");
  // The store option belongs to both modes, so it is kept on the command line itself and not among
  // the take options.
  EXPECT_EQ(line.resultsDb, "r.db");

  const std::string_view plain[] = {"--take", "tst.bib", "--test", "3"};
  const CommandLine bare = parseCommandLine(plain);
  ASSERT_TRUE(bare.take.has_value());
  // With only the library and the test given, the count, the time limit and the file must all read
  // as not set.
  EXPECT_FALSE(bare.take->randomCount || bare.take->timeLimit || bare.take->resultsFile);
  EXPECT_FALSE(bare.take->noClear || bare.take->noScreen || bare.take->askName || bare.take->once ||
               bare.take->plain);
  // No arguments means no take mode at all, which differs from take mode with nothing set.
  EXPECT_FALSE(parseCommandLine(std::span<const std::string_view>{}).take.has_value());
}

TEST(CommandLine, TakeModeRefusesWhatTheMenuWouldNotTake) {
  struct ErrorCase {
    std::vector<std::string_view> args;
    const char* first;
  };
  // Take options need "--take", "--take" needs "--test", and "--overwrite" needs a results file. A
  // number must fill its whole value, so "1x" is refused. File name length cannot be counted in
  // bytes: "класс.txt" above has 14 bytes in 9 characters and is accepted, while "thirteen.char"
  // with 13 of each is not. The byte FF never occurs in UTF-8, and a flag such as "--once" takes
  // no value.
  const ErrorCase cases[] = {
      {{"--take", "t.bib"}, "tst: option '--take' needs '--test N' or '--test TITLE'\n"},
      {{"--test", "3"}, "tst: option '--test' needs '--take'\n"},
      {{"--ask-name"}, "tst: option '--ask-name' needs '--take'\n"},
      {{"--plain"}, "tst: option '--plain' needs '--take'\n"},
      {{"--take", "t.bib", "--test", "3", "--random", "0"}, "tst: option '--random' takes a number from 1 to 99\n"},
      {{"--take", "t.bib", "--test", "3", "--random", "1x"}, "tst: option '--random' takes a number from 1 to 99\n"},
      {{"--take", "t.bib", "--test", "3", "--time-limit", "601"}, "tst: option '--time-limit' takes seconds from 0 to 600\n"},
      {{"--take", "t.bib", "--test", "3", "--results-file", "thirteen.char"}, "tst: option '--results-file' takes"},
      {{"--take", "t.bib", "--test", "3", "--results-file", "a*.txt"}, "tst: option '--results-file' takes"},
      {{"--take", "t.bib", "--test", "3", "--results-file", "日本.txt"}, "tst: option '--results-file' takes"},
      {{"--take", "t.bib", "--test", "3", "--overwrite"}, "tst: option '--overwrite' needs '--results-file'\n"},
      {{"--take", "t.bib", "--test", "\xff"}, "tst: option '--test' takes a number or a title in UTF-8\n"},
      {{"--take", "t.bib", "--test"}, "tst: option '--test' requires an argument\n"},
      {{"--take", "t.bib", "--test", "3", "--once=yes"}, "tst: unrecognized option '--once=yes'\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, CommandLineAction::Usage);
    // Only the beginning is compared, since the usage lines follow it; the file name cases stop at
    // "takes" and leave the rest of the wording free.
    EXPECT_TRUE(usageErrorText(line).starts_with(c.first)) << usageErrorText(line);
  }
}

TEST(CommandLine, VersionIsTheOneTheBannerShows) {
  const std::string version = versionText();
  ASSERT_TRUE(version.starts_with("tst ")) << version;
  ASSERT_TRUE(version.ends_with("\n")) << version;
  // Drops "tst " in front and the newline behind: "tst 1.0\n" has 8 characters, so 8 - 5 = 3 are
  // taken from position 4, giving "1.0". The two ASSERTs above guarantee at least 5 characters, so
  // the subtraction cannot wrap.
  const std::string figure = version.substr(4, version.size() - 5);
  // Banner lines are in CP866 and are converted first, as the expected ending is UTF-8.
  EXPECT_TRUE(kit::cp866::toUtf8(bannerLines()[0]).ends_with(", версия " + figure))
      << kit::cp866::toUtf8(bannerLines()[0]);
}

TEST(CommandLine, HelpNamesTheOptionsTheStatusesAndTheManual) {
  const std::string help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n"));
  // Built from the constant, so changing the status without the help text fails. The leading space
  // keeps the number from matching the tail of a longer one.
  const std::string usage = " " + std::to_string(UsageStatus) + " for a bad option";
  const std::string terminal = " " + std::to_string(NoTerminalStatus) + " when the terminal";
  for (const std::string& part : {std::string("--help"), std::string("--version"), std::string("--results-db PATH"),
                                  std::string("TST_RESULTS_DB"), std::string("--respondent NAME"),
                                  std::string("iconv -f CP866"), usage, terminal, std::string("tst(1)"),
                                  std::string("--take LIBRARY"), std::string("--test N|TITLE"),
                                  std::string("--ask-name"), std::string("--once"), std::string("--plain"), std::string("170"),
                                  std::string("171"), std::string("172")}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace shell
