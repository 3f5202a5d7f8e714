// A whole testing run in the real program on the bundled sample library:
// the test loaded, every question answered with the keys, the result shown,
// shown again with code 22, and written to the results file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;

const char* const Title = "Режим дня (ветвление и возврат)";
const char* const Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";
const char* const FirstQuestion = "Вы планируете свой день заранее?";

class TestingEndToEnd : public e2e::ProgramTest {
 protected:

  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

  std::string readFile(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Sends the key once the question stands in the testing window and the
  // one before it has gone.
  static void answer(e2e::PtySession& s, const std::string& question, std::string_view key,
                     const std::string& previous = "") {
    ASSERT_TRUE(s.waitFor([&] {
      return s.contains(question) && (previous.empty() || !s.contains(previous));
    })) << s.dump();
    s.send(key);
  }

  // From the start to the first question of the sample test's run, with
  // file output switched on (code 32) before it.
  void startTheSampleRunWithFileOutput(e2e::PtySession& s, bool overwrite = false) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText(std::string(" ") + Title + " ")) << s.dump();
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s, overwrite);
    if (HasFatalFailure()) return;

    ASSERT_TRUE(s.waitFor([&] { return s.contains(FirstQuestion) && s.contains(" Окно тестирования "); }))
        << s.dump();
  }

  // From the start to the last answer of the sample test's run.
  void takeTheSampleRunWithFileOutput(e2e::PtySession& s, bool overwrite = false) {
    startTheSampleRunWithFileOutput(s, overwrite);
    if (HasFatalFailure()) return;
    const std::string plan = FirstQuestion, notes = "Вы записываете свои планы",
                      wake = "Во сколько вы обычно встаёте?", hint = "Если вы встаёте в разное время,",
                      sport = "Вы делаете зарядку по утрам?", minutes = "Сколько минут длится ваша зарядка?",
                      done = "Вы успеваете сделать всё,";
    answer(s, plan, "1");
    ASSERT_TRUE(s.waitForText(" Окно тестирования ")) << s.dump();
    answer(s, notes, "1", plan);
    answer(s, wake, "4", notes);               // "Когда как" leads to the hint
    answer(s, hint, e2e::keys::Enter, wake);   // and back to the same question
    answer(s, wake, "1", hint);
    answer(s, sport, e2e::keys::Enter, wake);  // "Да" stands highlighted
    answer(s, minutes, e2e::keys::Right, sport);
    s.send(e2e::keys::Enter);                  // "10-30"
    answer(s, done, "1", minutes);
  }
};

TEST_F(TestingEndToEnd, AWholeRunAnsweredWithTheKeysIsShownAgainAndWrittenToTheFile) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  takeTheSampleRunWithFileOutput(s);
  if (HasFatalFailure()) return;

  // The screen may reach the terminal in more than one update: wait for all of it.
  const std::vector<std::string> shown{Heading, Title, "Организованность", "Вы прекрасно организованы!",
                                       "Бодрость", "Вы полны энергии!"};
  const auto resultShown = [&] {
    if (s.row(3).find(Heading) == std::string::npos) return false;
    for (const std::string& text : shown) {
      if (!s.contains(text)) return false;
    }
    return true;
  };
  ASSERT_TRUE(s.waitFor(resultShown)) << s.dump();
  EXPECT_FALSE(s.contains("Вы достаточно бодры.")) << "a range the totals did not reach";
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
  EXPECT_FALSE(s.contains(Heading)) << s.dump();

  // Code 22: " Тестирование " again, its second item.
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitForText("Просмотр результатов старого")) << s.dump();
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitFor(resultShown)) << s.dump();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.contains(Heading); })) << s.dump();

  // The append form: an empty line, then the result lines, in code page 866.
  std::string expected = "\r\n";
  for (const kit::Text& line :
       {kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76), kit::centre(kit::cp866::fromUtf8(Title), 76),
        kit::centre("Организованность"_866, 76), "Вы прекрасно организованы!"_866, kit::Text(),
        kit::centre("Бодрость"_866, 76), "Вы полны энергии!"_866, kit::Text()}) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(readFile("tstout.txt"), expected);
}

// A named pipe as the results file, in both forms: the program says it
// cannot open the file at once instead of waiting for a reader, and goes
// on; an end request at that screen gives the terminal back.
TEST_F(TestingEndToEnd, APipeAsTheResultsFileIsRefusedInBothFormsAndTheProgramGoesOn) {
  ASSERT_EQ(::mkfifo((dir + "/tstout.txt").c_str(), 0600), 0);
  const auto before = snapshot();
  for (const bool append : {true, false}) {
    for (const bool endBySignal : {false, true}) {
      SCOPED_TRACE(std::string(append ? "append" : "overwrite") + (endBySignal ? ", SIGTERM" : ", Alt+X"));
      e2e::PtySession s(e2e::binPath("tst"), {}, options);
      takeTheSampleRunWithFileOutput(s, !append);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
      s.send(e2e::keys::Esc);
      ASSERT_TRUE(s.waitForText("Невозможно открыть файл!")) << s.dump();
      if (endBySignal) {
        s.signal(SIGTERM);
        const auto status = s.waitExit();
        ASSERT_TRUE(status.has_value()) << s.dump();
        EXPECT_EQ(*status, (e2e::ExitStatus{true, SIGTERM}));
        EXPECT_TRUE(s.normalMode());
      } else {
        leaveByAltX(s);
      }
      auto after = snapshot();
      after.erase("config.tst");  // saved at the exit
      EXPECT_TRUE(after == before) << "tst.bib as it was, and no other file made";
      EXPECT_EQ(fs::status(dir + "/tstout.txt").type(), fs::file_type::fifo);
    }
  }
}

// A file-size limit (ulimit -f) met by the results file, the signal at its
// default action as a shell leaves it: the write fails as on a full disk and
// the program ends through the emergency exit, the terminal normal. The
// append is cut back to the file's earlier contents; the overwrite form's
// earlier contents are in the backup; no hidden file is left behind.
TEST_F(TestingEndToEnd, AFileSizeLimitMetByTheResultsFileIsTheDiskWriteError) {
  const std::string earlier = "earlier\r\n";
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite form" : "append form");
    writeFile("tstout.txt", earlier);
    fs::remove(dir + "/tstout.bak");
    options.fileSizeLimit = 200;  // the result is about 600 bytes
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    takeTheSampleRunWithFileOutput(s, overwrite);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
    s.send(e2e::keys::Esc);

    expectEmergencyExit(s, 101);
    if (overwrite) {
      EXPECT_EQ(readFile("tstout.bak"), earlier);
    } else {
      EXPECT_EQ(readFile("tstout.txt"), earlier);
      EXPECT_FALSE(fs::exists(dir + "/tstout.bak"));
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
  }
}

// Another copy holds the results lock: a request to end while the program
// waits for it ends the program there, with no result written.
TEST_F(TestingEndToEnd, EndRequestsWhileWaitingForTheResultsLockEndTheProgramThere) {
  writeFile("tstout.txt", std::string("earlier\r\n"));
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  expectEndRequestsLeaveEveryFileWhole([&](e2e::PtySession& s) {
    takeTheSampleRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitForText("Результаты выводятся в текстовый файл...")) << s.dump();
  });
  ::close(held);
}

// Requests to end in the middle of a run: the terminal given back, no
// results file written, the earlier one and the library left as they were.
TEST_F(TestingEndToEnd, EndRequestsDuringARunGiveTheTerminalBackAndLeaveEveryFileWhole) {
  writeFile("tstout.txt", std::string("earlier\r\n"));
  expectEndRequestsLeaveEveryFileWhole([&](e2e::PtySession& s) { startTheSampleRunWithFileOutput(s); });
}

// A storm of resizes during a run, the last back to 80 x 25: the screen is
// then the one before the storm, cell for cell, and the run goes on.
TEST_F(TestingEndToEnd, AStormOfResizesLeavesTheScreenRightAfterTheLast) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startTheSampleRunWithFileOutput(s);
  if (HasFatalFailure()) return;
  const std::string before = s.dump();
  const std::pair<int, int> sizes[] = {{100, 30}, {79, 24}, {80, 25}, {60, 20}, {132, 43}, {81, 25}};
  for (int round = 0; round < 5; ++round) {
    for (const auto& [columns, rows] : sizes) s.resize(columns, rows);
  }
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor([&] { return s.dump() == before; })) << s.dump() << "\nbefore:\n" << before;
  EXPECT_TRUE(s.altScreen());
  s.send("1");  // the run still takes its answers
  ASSERT_TRUE(s.waitFor([&] { return !s.contains(FirstQuestion); })) << s.dump();
}

}  // namespace
