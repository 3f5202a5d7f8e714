// The real program asked for help or its version, given a bad option, or
// started where it cannot draw: what lands on the terminal, on standard error
// and in the exit status, and that the terminal is never taken over.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::optional<std::string> term;  // nothing: TERM unset
  const char* redirect;             // added to the shell's exec line
  int status;
  const char* terminalStart;        // what the terminal shows first ("" for nothing)
  const char* errorStart;           // what standard error holds first ("" for nothing)
};

const char* const SetTerm =
    "tst: set TERM to the type of your terminal (for example TERM=xterm-256color) and start tst again\n";

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"help", {"--help"}, "xterm-256color", "", 0, "Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\r\n", ""},
      {"help on an unknown terminal", {"--help"}, "no-such-terminal", "", 0, "Usage: tst", ""},
      {"version", {"--version"}, "xterm-256color", "", 0, "tst 1.0\r\n", ""},
      {"bad option", {"--bogus"}, "xterm-256color", "", 2, "",
       "tst: unrecognized option '--bogus'\nUsage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n"},
      {"an argument", {"tst.bib"}, "xterm-256color", "", 2, "", "tst: unexpected argument 'tst.bib'\n"},
      // Decided before the terminal is looked at.
      {"a store option without its value", {"--results-db"}, std::nullopt, "</dev/null", 2, "",
       "tst: option '--results-db' requires an argument\n"},
      {"unknown terminal type", {}, "no-such-terminal", "", 69, "",
       "tst: unknown terminal type 'no-such-terminal'\n"},
      {"empty terminal type", {}, "", "", 69, "", "tst: the terminal type is not set (TERM is empty)\n"},
      {"no terminal type", {}, std::nullopt, "", 69, "", "tst: the terminal type is not set (TERM is empty)\n"},
      {"no cursor addressing", {}, "dumb", "", 69, "", "tst: terminal type 'dumb' cannot place the cursor\n"},
      {"output to a file", {}, "xterm-256color", ">out.txt", 69, "",
       "tst: standard output is not a terminal\ntst: start tst in a terminal, without redirecting its output\n"},
      {"input from a file", {}, "xterm-256color", "</dev/null", 69, "",
       "tst: standard input is not a terminal\n"},
      // Help and version need no terminal at all.
      {"help to a file", {"--help"}, "", ">out.txt </dev/null", 0, "", ""},
      {"help to a full disk", {"--help"}, "xterm-256color", ">/dev/full", 1, "",
       "tst: cannot write to standard output\n"},
  };
  return all;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text that begins with `beginning`, or no text at all for an empty one.
void expectBeginning(const std::string& text, const std::string& beginning) {
  if (beginning.empty()) {
    EXPECT_EQ(text, "");
  } else {
    EXPECT_TRUE(text.starts_with(beginning)) << text;
  }
}

class CommandLineEndToEnd : public e2e::ProgramTest {};

TEST_F(CommandLineEndToEnd, AnswersWithoutTakingOverTheTerminal) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    e2e::PtyOptions opt = options;
    if (c.term) opt.environment["TERM"] = *c.term; else opt.environment.erase("TERM");
    // Standard error goes to a file, so each stream is seen on its own.
    std::vector<std::string> args = {"-c", std::string("exec \"$0\" \"$@\" 2>err.txt ") + c.redirect,
                                     e2e::binPath("tst")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::PtySession s("/bin/sh", args, opt);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, c.status}));
    expectBeginning(s.output(), c.terminalStart);
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "no control sequence was sent";
    EXPECT_TRUE(s.normalMode());
    const std::string error = readAll(dir + "/err.txt");
    expectBeginning(error, c.errorStart);
    const std::string redirect = c.redirect;
    if (c.status == 69 && redirect.empty()) {
      EXPECT_TRUE(error.ends_with(SetTerm)) << error;
    }
    if (redirect.starts_with(">out.txt")) {
      expectBeginning(readAll(dir + "/out.txt"), c.status == 0 ? "Usage: tst [--results-db PATH] [--respondent NAME] [--help | --version]\n" : "");
    }
  }
}

}  // namespace
