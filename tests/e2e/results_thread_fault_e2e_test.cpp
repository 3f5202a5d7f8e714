// A fault on a results thread (an engine module that faults in the store's
// open, on the writer thread) runs the program's emergency restore as one on
// the main thread does: the terminal is given back and the program ends by
// the signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

class ResultsThreadFault : public e2e::ProgramTest {};

TEST_F(ResultsThreadFault, GivesTheTerminalBackAndEndsByTheSignal) {
  fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  // An installation of its own: the program finds the module beside it.
  fs::create_directories(dir + "/inst/bin");
  fs::create_directories(dir + "/inst/" TST_MODULE_DIR);
  fs::copy_file(e2e::binPath("tst"), dir + "/inst/bin/tst");
  fs::copy_file(TST_STAND_IN_MODULES "/stand-in-faulting.so", dir + "/inst/" TST_MODULE_DIR "/tst-results-engines.so");
  e2e::PtySession s(dir + "/inst/bin/tst", {"--take", "tst.bib", "--test", "3", "--results-db", "r.db"}, options);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{true, SIGSEGV}));
  // The screen had been taken (the run's start writes to the store).
  EXPECT_NE(s.output().find("\x1b[?1049h"), std::string::npos) << s.output();
  EXPECT_TRUE(s.ttyModesRestored());
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.normalMode()) << s.output();
}

}  // namespace
