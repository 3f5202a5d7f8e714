// Named pipes where the program expects its files, in the real program: a
// pipe as config.tst or as the library is refused with that file's own
// message at once (an open would wait for the other end for ever) and the
// program goes on; an end request at that screen gives the terminal back.
// The results file as a pipe: testing_e2e_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

class PipesEndToEnd : public e2e::ProgramTest {
 protected:
  void makePipe(const std::string& name) const {
    ASSERT_EQ(::mkfifo((dir + "/" + name).c_str(), 0600), 0);
  }
  // Brings the program to the pipe's message with `reach` twice: once it is
  // ended there by SIGTERM, once it goes on with `goOn`.
  void atTheMessage(const std::function<void(e2e::PtySession&)>& reach,
                    const std::function<void(e2e::PtySession&)>& goOn) {
    for (const bool bySignal : {true, false}) {
      SCOPED_TRACE(bySignal ? "SIGTERM" : "going on");
      e2e::PtySession s(e2e::binPath("tst"), {}, options);
      passAboutWindow(s);
      if (HasFatalFailure()) return;
      reach(s);
      if (HasFatalFailure()) return;
      if (!bySignal) {
        goOn(s);
        continue;
      }
      s.signal(SIGTERM);
      const auto status = s.waitExit();
      ASSERT_TRUE(status.has_value()) << s.dump();
      EXPECT_EQ(*status, (e2e::ExitStatus{true, SIGTERM}));
      EXPECT_TRUE(s.normalMode()) << s.output();
    }
  }
};

// The loads (at start-up, then from the menu, where the log shows it) find
// no configuration file and the program runs as without one; the save at
// the exit cannot wait for a reader either, so it fails as a failed save
// does, through the emergency exit.
TEST_F(PipesEndToEnd, APipeAsConfigTstIsNoConfigurationFile) {
  makePipe("config.tst");
  atTheMessage(
      [](e2e::PtySession& s) {
        s.send(e2e::keys::Esc);
        ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
        // " Конфигурация ", "Загрузить из файла": the load again, from the menu.
        for (auto k : {e2e::keys::Left, e2e::keys::Left, e2e::keys::Enter, e2e::keys::Down, e2e::keys::Enter})
          s.send(k);
        ASSERT_TRUE(s.waitForText("Файла кофигурации не обнаружено.")) << s.dump();
      },
      [](e2e::PtySession& s) {
        s.send(e2e::keys::AltX);
        ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
        s.send("y");
        expectEmergencyExit(s, 101);
      });
  EXPECT_EQ(fs::status(dir + "/config.tst").type(), fs::file_type::fifo);
}

// The offered tst.bib is a pipe: the open fails at once with the library's
// message, and the menu then works as after any failed open.
TEST_F(PipesEndToEnd, APipeAsTheLibraryCannotBeOpened) {
  makePipe("tst.bib");
  const std::string failed = "Ошибка при попытке открыть файл " + dir + "/tst.bib";
  atTheMessage(
      [&](e2e::PtySession& s) {
        const auto openTheOffer = [&] {
          ASSERT_TRUE(s.waitFor([&] { return s.row(4).find(">tst.bib") != std::string::npos; })) << s.dump();
          s.send(e2e::keys::Enter);
        };
        openTheOffer();  // at start-up
        // The menu bar covers the log's first two rows: the library command
        // (" Выбор тестов ", its first item) twice more puts the third
        // message below it.
        for (int again = 0; again < 2 && !HasFatalFailure(); ++again) {
          ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
          s.send(e2e::keys::Enter);
          ASSERT_TRUE(s.waitForText("Загрузка библиотеки")) << s.dump();
          s.send(e2e::keys::Enter);
          openTheOffer();
        }
        ASSERT_TRUE(s.waitFor([&] { return s.row(4).find(failed) != std::string::npos; })) << s.dump();
      },
      [](e2e::PtySession& s) { leaveByAltX(s); });
  EXPECT_EQ(fs::status(dir + "/tst.bib").type(), fs::file_type::fifo);
}

}  // namespace
