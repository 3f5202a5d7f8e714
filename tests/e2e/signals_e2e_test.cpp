// Signals from outside while the real program shows a directory listing:
// the requests to end give the terminal back and leave every file whole; a
// stop and continue bring the listing back whole and it still works.
#include <gtest/gtest.h>

#include <csignal>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "program_fixture.h"

namespace {

using library::testing::Bytes;
using namespace kit::literals;

constexpr int ListX = 4, ListY = 4;  // where the library prompt lists

class SignalsEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Bytes file;
    file.entry(Bytes{}.title("Тест"_866).question("Вопрос"_866).endMark());
    writeFile("tst.bib", file.bytes());
    writeFile("notes.txt", std::string("keep me\r\n"));
  }

  // Starts the program and lists its directory in the library prompt.
  void startListing(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send("*.*");
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(listingShown(s)) << s.dump();
  }
  // "..", notes.txt, tst.bib: whole once its last line is in.
  static bool listingShown(e2e::PtySession& s) {
    return s.waitFor([&] {
      return s.text(ListX + 1, ListY + 3, 7) == "tst.bib" && s.text(ListX + 1, ListY + 1, 2) == "..";
    });
  }
};

TEST_F(SignalsEndToEnd, EndRequestsDuringAListingGiveTheTerminalBackAndLeaveEveryFileWhole) {
  expectEndRequestsLeaveEveryFileWhole([&](e2e::PtySession& s) { startListing(s); });
}

TEST_F(SignalsEndToEnd, AStopAndContinueDuringAListingBringItBackWholeAndItStillWorks) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startListing(s);
  if (HasFatalFailure()) return;
  const int highlight = s.cell(ListX + 1, ListY + 1).bg;  // on ".." at first
  s.send("\x1a");                                         // Ctrl+Z: a key like any other
  s.send(e2e::keys::Down);                                // then on notes.txt
  const auto onNotes = [&] {
    return s.cell(ListX + 1, ListY + 2).bg == highlight && s.cell(ListX + 1, ListY + 1).bg != highlight;
  };
  ASSERT_TRUE(s.waitFor(onNotes)) << s.dump();
  EXPECT_FALSE(s.stopped());

  s.signal(SIGTSTP);
  ASSERT_TRUE(s.waitFor([&] { return s.stopped() && s.normalMode(); })) << s.output();
  const std::size_t before = s.output().size();
  s.signal(SIGCONT);
  ASSERT_TRUE(listingShown(s)) << s.dump();
  // Drawn anew whole: the prompt beneath and the listing come again.
  EXPECT_NE(s.output().find("Введите имя файла библиотеки:", before), std::string::npos);
  EXPECT_NE(s.output().find("notes.txt", before), std::string::npos);
  EXPECT_TRUE(s.altScreen());
  EXPECT_TRUE(onNotes()) << s.dump();

  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);  // tst.bib is loaded
  ASSERT_TRUE(s.waitForText("Выбор тестов")) << s.dump();
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
  EXPECT_TRUE(s.contains("Файл " + dir + "/tst.bib успешно загружен в систему")) << s.dump();
  s.send("y");
  const auto status = s.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s.normalMode()) << s.output();
}

}  // namespace
