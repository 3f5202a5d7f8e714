// Long use in one program context: a library opened once, then a test
// loaded, run to its result, written to the results file and shown again
// with code 22, thousands of times. Memory in use and the open descriptors
// stay where they were after the first hundred cycles.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "shell/library_wiring.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"
#include "shell/testing_wiring.h"
#include "shell_rig.h"
#include "testing/work_directory.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its allocator replaces malloc's, so
// mallinfo2 sees none of it); declared here as the header is not always installed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace shell {
namespace {

using namespace kit::literals;
using library::testing::Bytes;
namespace fs = std::filesystem;

constexpr int Warmup = 100;
constexpr int Cycles = 3000;
// Room for the allocator's own bookkeeping; a leak of even one small block
// a cycle is past it by far.
constexpr std::size_t Slack = 64 * 1024;

std::size_t bytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // a large block is mapped apart from the heap
#endif
}

int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Two tests of three yes/no questions, with a scale and a range each.
Bytes library() {
  Bytes file;
  for (const int t : {1, 2}) {
    Bytes body;
    body.title("T" + std::to_string(t)).answers({{"Да"_866, '1'}, {"Нет"_866, '2'}}).points({{1, 1}, {0, 1}});
    for (int q = 1; q <= 3; ++q) body.question("Q" + std::to_string(q));
    body.endMark().scale(1).scaleName("Шкала"_866).range(0, 3).rangeText("Итог"_866);
    file.entry(body);
  }
  return file;
}

class LongUse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wd.ok());
    const Bytes file = library();
    std::ofstream("tst.bib", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes().data()), static_cast<std::streamsize>(file.size()));
    installLibraryCommands(rig.ctx.commands);
    installTestingCommands(rig.ctx.commands);
    makeLogWindow(rig.ctx);
    makeTestingWindows(rig.ctx);
    rig.kit.windows.show(rig.ctx.windows.log);
    rig.ctx.browse = ui::BrowseState{fs::current_path().string(), fs::current_path().string()};
    rig.ctx.settings.fileOutput = 1;
  }

  // Runs a code on the keys; false while it still waits for one.
  bool run(kit::MenuCode code, const std::string& keys) {
    rig.backend.keys(keys);
    const bool ended = rig.until([&] { rig.ctx.commands.run(code, rig.ctx); });
    rig.kit.screen.flush();
    // The rig keeps every frame; what the program keeps is what is measured.
    rig.backend.frames.clear();
    rig.backend.waits.clear();
    rig.backend.clearPresentTimes();
    rig.sound.tones.clear();
    return ended;
  }

  // One cycle: load a test (the two in turn), run it, show the result again.
  void cycle(int i) {
    ASSERT_TRUE(run(code::ChooseTest, i % 2 == 0 ? "Enter" : "Down Enter")) << i;
    rig.backend.type(i % 2 == 0 ? "121" : "222");
    ASSERT_TRUE(run(code::RunTest, "Esc")) << i;
    ASSERT_TRUE(run(code::ViewResults, "Esc")) << i;
  }

  testrun::testing::WorkDirectory wd;
  testing::ShellRig rig;
};

TEST_F(LongUse, ThousandsOfLoadsRunsAndViewsKeepMemoryAndDescriptorsFlat) {
  ASSERT_TRUE(run(code::OpenLibrary, "Enter"));
  ASSERT_TRUE(rig.ctx.libraryTable.loaded) << rig.dump();
  for (int i = 0; i < Warmup; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  const std::size_t memoryAfterWarmup = bytesInUse();
  const int descriptorsAfterWarmup = openDescriptors();
  for (int i = Warmup; i < Cycles; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  EXPECT_LE(bytesInUse(), memoryAfterWarmup + Slack);
  EXPECT_EQ(openDescriptors(), descriptorsAfterWarmup);

  // Every run landed in the results file: one result block per cycle.
  std::ifstream in("tstout.txt", std::ios::binary);
  int blocks = 0;
  for (std::string line; std::getline(in, line);) blocks += line.find("Итог"_866) != std::string::npos;
  EXPECT_EQ(blocks, Cycles);
  EXPECT_EQ(rig.ctx.resultLines.empty(), false);
}

}  // namespace
}  // namespace shell
