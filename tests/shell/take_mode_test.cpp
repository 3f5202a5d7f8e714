// Take mode over the headless backend where the real binary cannot be caught
// at the moment that matters: the library replaced between the plan (before
// the terminal) and the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "shell/commands.h"
#include "shell/take_mode.h"
#include "shell_rig.h"
#include "support/temp_directory.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The library's entries (a 16-bit length, then the body) in reverse order:
// the same tests, numbered otherwise.
std::string reversed(const std::string& library) {
  std::vector<std::string> entries;
  for (std::size_t at = 0; at + 2 <= library.size();) {
    const std::size_t length = static_cast<unsigned char>(library[at]) + 256u * static_cast<unsigned char>(library[at + 1]);
    entries.push_back(library.substr(at, 2 + length));
    at += 2 + length;
  }
  std::string out;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) out += *e;
  return out;
}

// Whether any frame the user was shown has the text.
bool everShown(const testing::RecordingBackend& backend, const std::string& utf8) {
  const std::string wanted = kit::cp866::fromUtf8(utf8);
  for (const testing::Frame& f : backend.frames) {
    std::string all;
    for (const kit::Cell& c : f.cells) all += static_cast<char>(c.ch);
    if (all.find(wanted) != std::string::npos) return true;
  }
  return false;
}

TEST(TakeModeLibrary, ALibraryReplacedAfterThePlanIsRefusedNeverAnotherTestRun) {
  for (const char* named : {"3", "Столицы"}) {
    SCOPED_TRACE(named);
    test_support::TempDirectory dir{"take"};
    const std::string path = dir.path("tst.bib");
    fs::copy_file(TST_SAMPLE_LIBRARY, path);
    TakeOptions take;
    take.library = path;
    take.test = named;
    const auto plan = planTake(take, ResultsSetup{});
    ASSERT_TRUE(std::holds_alternative<TakePlan>(plan));
    // Another build of the same tests, in another order, put in its place.
    const std::string other = reversed(readAll(path));
    ASSERT_NE(other, readAll(path));
    std::ofstream(dir.path("new.bib"), std::ios::binary) << other;
    fs::rename(dir.path("new.bib"), path);

    testing::ShellRig rig;
    installCommands(rig.ctx);
    Ending ending;
    ASSERT_TRUE(rig.until([&] { ending = runTake(rig.ctx, take, std::get<TakePlan>(plan)); }))
        << "a run started: it waits for an answer\n" << rig.dump();
    EXPECT_EQ(ending.status, UsageStatus);
    EXPECT_TRUE(everShown(rig.backend, "Библиотека тестов изменилась после запуска программы:"));
  }
}

}  // namespace
}  // namespace shell
