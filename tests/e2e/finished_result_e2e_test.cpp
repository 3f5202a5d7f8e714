// A finished run is always in the results file: in take mode the file is
// written as soon as the result is built, so a student who closes the
// terminal on the result or leaves through the small-terminal notice still
// has it there (and status 0); in the menu program an end request while the
// result is shown writes it before the program ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "program_fixture.h"
#include "results/store.h"

namespace {

namespace fs = std::filesystem;
using e2e::PtySession;
namespace keys = e2e::keys;

// Both tests look for this line twice over: on row 3 of the screen as the sign that the result is
// shown, and in the menu program's file as the sign that it was written.
const std::string Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";

// Reads the bytes unchanged and converts them from CP866, so the UTF-8 literals here can be
// searched for in them. A file that can't be opened gives an empty text, which then fails the
// caller's check.
std::string utf8File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return kit::cp866::toUtf8(bytes);
}

class FinishedResult : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so it has to be looked
    // for here before dir is used.
    if (HasFatalFailure()) return;
    fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

  // "Столицы", all three right, up to its result on the screen.
  static void answerTheCapitals(PtySession& s) {
    for (const auto& [question, key] : {std::pair{"Столица Франции?", "2"}, {"Столица Японии?", "1"},
                                        {"Столица Австралии?", "3"}}) {
      // EXPECT lets the loop go on after a miss, and its failure is not a fatal one. Callers
      // therefore test HasFailure() afterwards, as HasFatalFailure() would not see it.
      EXPECT_TRUE(s.waitForText(question)) << s.dump();
      s.send(key);
    }
    EXPECT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
  }

  std::unique_ptr<PtySession> takeToTheResult() const {
    auto s = std::make_unique<PtySession>(
        e2e::binPath("tst"),
        std::vector<std::string>{"--take", "tst.bib", "--test", "3", "--respondent", "Петров", "--results-db", "r.db",
                                 "--results-file", "class.txt"},
        options);
    answerTheCapitals(*s);
    return s;
  }
};

struct WayOut {
  const char* what;
  std::function<void(PtySession&)> leave;
  e2e::ExitStatus status;
};

// One row less than the 80 x 25 the program asks for brings up the notice. A null `then` means
// that the key alone ends the program; otherwise the key raises a question, which `then` answers.
void throughTheNotice(PtySession& s, std::string_view key, const char* then) {
  s.resize(80, 24);
  ASSERT_TRUE(s.waitForText("Увеличьте окно терминала до 80 x 25")) << s.dump();
  s.send(key);
  if (then == nullptr) return;
  ASSERT_TRUE(s.waitForText("Вы хотите уйти? Y/N")) << s.dump();
  s.send(then);
}

// The three runs share one directory, so the results file and the store gather a record from each
// way out.
TEST_F(FinishedResult, TakeModeWritesTheFileAtTheResultSoEveryWayOutKeepsIt) {
  const WayOut ways[] = {
      {"the terminal closed", [](PtySession& s) { s.signal(SIGHUP); }, {true, SIGHUP}},
      {"the notice's Alt+X", [](PtySession& s) { throughTheNotice(s, keys::AltX, "y"); }, {false, 0}},
      {"the notice's Ctrl+C", [](PtySession& s) { throughTheNotice(s, "\x03", nullptr); }, {false, 0}},
  };
  int runs = 0;
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.what);
    const auto s = takeToTheResult();
    if (HasFailure()) return;
    way.leave(*s);
    if (HasFatalFailure()) return;
    const auto status = s->waitExit();
    ASSERT_TRUE(status.has_value()) << s->dump();
    EXPECT_EQ(*status, way.status);
    ++runs;
    const std::string text = utf8File(dir + "/class.txt");
    std::size_t results = 0;
    // Counts the respondent's line, one for each result: after the second way out the text must
    // hold two. A missing result and one written twice both fail.
    for (std::size_t at = text.find("Фамилия и имя: Петров"); at != std::string::npos;
         at = text.find("Фамилия и имя: Петров", at + 1))
      ++results;
    EXPECT_EQ(results, static_cast<std::size_t>(runs)) << text;
  }
  std::vector<results::Ending> endings;
  // Only runs with a recorded end are collected, so a run left open would make the list shorter
  // than three.
  results::openStore(dir + "/r.db", results::OpenMode::ReadOnly)->forEachRun({}, [&](const results::RunRecord& r) {
    if (r.end) endings.push_back(r.end->ending);
  });
  EXPECT_EQ(endings, std::vector<results::Ending>(3, results::Ending::End));
}

TEST_F(FinishedResult, TheMenuProgramWritesItWhenAnEndRequestComesOnTheResult) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    // Both passes use the same directory: a file left by the SIGHUP pass would fail the check
    // below that none exists yet.
    fs::remove(dir + "/tstout.txt");
    PtySession s(e2e::binPath("tst"), {}, options);
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    for (const std::string_view k : {keys::Down, keys::Down, keys::Enter}) s.send(k);  // the third test
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    answerTheCapitals(s);
    if (HasFailure()) return;
    // With no file at this point, the one found after the exit must come from the end request.
    EXPECT_FALSE(fs::exists(dir + "/tstout.txt")) << "the design's order: the file after the viewer";
    s.signal(sig);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{true, sig}));
    EXPECT_TRUE(s.normalMode());
    const std::string text = utf8File(dir + "/tstout.txt");
    EXPECT_NE(text.find(Heading), std::string::npos) << text;
  }
}

}  // namespace
