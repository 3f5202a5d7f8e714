// The command line: which arguments run the program, which answer at once,
// which are a usage error, and what each says.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kit/cp866.h"
#include "shell/banner.h"
#include "shell/command_line.h"

namespace shell {
namespace {

struct Case {
  std::vector<std::string_view> args;
  CommandLineAction action;
  const char* offending;
};

TEST(CommandLine, OnlyHelpAndVersionAreTakenInTheOrderGiven) {
  const Case cases[] = {
      {{}, CommandLineAction::Run, ""},
      {{"--help"}, CommandLineAction::Help, ""},
      {{"--version"}, CommandLineAction::Version, ""},
      {{"--help", "--bogus"}, CommandLineAction::Help, ""},
      {{"--version", "--help"}, CommandLineAction::Version, ""},
      {{"--bogus", "--help"}, CommandLineAction::Usage, "--bogus"},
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

TEST(CommandLine, UsageErrorNamesTheArgumentAndPointsToHelp) {
  EXPECT_EQ(usageErrorText("--bogus"),
            "tst: unrecognized option '--bogus'\n"
            "Usage: tst [--help | --version]\n"
            "Try 'tst --help' for more information.\n");
  EXPECT_EQ(usageErrorText("tst.bib").substr(0, 35), "tst: unexpected argument 'tst.bib'\n");
}

TEST(CommandLine, VersionIsTheOneTheBannerShows) {
  const std::string version = versionText();
  ASSERT_TRUE(version.starts_with("tst ")) << version;
  ASSERT_TRUE(version.ends_with("\n")) << version;
  const std::string figure = version.substr(4, version.size() - 5);
  EXPECT_TRUE(kit::cp866::toUtf8(bannerLines()[0]).ends_with(", версия " + figure))
      << kit::cp866::toUtf8(bannerLines()[0]);
}

TEST(CommandLine, HelpNamesBothOptionsTheStatusesAndTheManual) {
  const std::string help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: tst [--help | --version]\n"));
  const std::string usage = " " + std::to_string(UsageStatus) + " for a bad option";
  const std::string terminal = " " + std::to_string(NoTerminalStatus) + " when the terminal";
  for (const std::string& part : {std::string("--help"), std::string("--version"),
                                  std::string("iconv -f CP866"), usage, terminal, std::string("tst(1)")}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace shell
