// The real program at the system's edges says what happened: too few free
// descriptors is a terminal that cannot be used (status 69) and says so
// before anything is sent to the terminal; a working directory deeper than
// PATH_MAX still reaches the library in it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "files/descriptor.h"
#include "program_fixture.h"
#include "sample_run.h"

namespace {

class EdgesEndToEnd : public e2e::ProgramTest {};

TEST_F(EdgesEndToEnd, TooFewDescriptorsAreSaidAndTheTerminalIsNotTouched) {
  // Limits that leave the dynamic loader a descriptor whatever the test's
  // runner lets the child inherit, and still too few for a run.
  for (const rlim_t limit : {10, 16}) {
    SCOPED_TRACE(limit);
    options.descriptorLimit = limit;
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 69}));
    EXPECT_NE(s.output().find("tst: too few file descriptors are free"), std::string::npos) << s.output();
    EXPECT_NE(s.output().find("ulimit -n is " + std::to_string(limit) + ")"), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find("\x1b[?1049h"), std::string::npos) << s.output();
  }
}

TEST_F(EdgesEndToEnd, AWorkingDirectoryDeeperThanPathMaxReachesTheLibraryInIt) {
  // 25 levels of 200 letters: over 5,000 bytes, deeper than PATH_MAX (4,096).
  const std::string level(200, 'd');
  files::Descriptor at(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string cds;
  for (int n = 0; n < 25; ++n) {
    ASSERT_EQ(::mkdirat(at.get(), level.c_str(), 0700), 0);
    at = files::Descriptor(::openat(at.get(), level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(at);
    cds += "cd " + level + " && ";
  }
  std::ifstream sample(TST_SAMPLE_LIBRARY, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(sample), {}};
  const files::Descriptor library(::openat(at.get(), "tst.bib", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(library);
  ASSERT_EQ(::write(library.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  {
    e2e::PtySession s("/bin/bash", {"-c", cds + "exec '" + e2e::binPath("tst") + "'"}, options);
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s.waitForText("Файл tst.bib успешно загружен в систему")) << s.dump();
    EXPECT_TRUE(s.waitForText(e2e::sample::Title)) << s.dump();
  }
  // Deeper than std::filesystem can remove.
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
