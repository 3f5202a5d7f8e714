// Shared set-up of the end-to-end tests of the real program: a fresh working
// directory, a failure when build/bin/tst is missing (a broken build must
// never pass as green), and the way from the start to the library prompt.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "pty_harness.h"

namespace e2e {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(binPath("tst"))) << binPath("tst") << " is not built";
    char pattern[] = "/tmp/e2etstXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    options.workingDirectory = dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  // Writes bytes to a file of the working directory (relative name).
  template <typename Bytes>
  void writeFile(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Every file of the working directory (relative name -> contents), to
  // show that a run left each one whole and wrote nothing else.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      files[std::filesystem::relative(e.path(), dir).string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }

  // Brings the program to a point with `reach`, sends each request to end
  // there, and checks that it ends by the signal with the terminal in its
  // normal mode and every file of the working directory as it was.
  void expectEndRequestsLeaveEveryFileWhole(const std::function<void(PtySession&)>& reach) {
    for (const int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(sig);
      const auto before = snapshot();
      PtySession s(binPath("tst"), {}, options);
      reach(s);
      if (HasFatalFailure()) return;
      s.signal(sig);
      const auto status = s.waitExit();
      ASSERT_TRUE(status);
      EXPECT_EQ(*status, (ExitStatus{true, sig}));
      EXPECT_TRUE(s.normalMode()) << s.output();
      EXPECT_EQ(snapshot(), before);
    }
  }

  // Waits for the end through the emergency exit: the run-time error's status,
  // the terminal in its normal mode, the exit's lines and the error's number.
  static void expectEmergencyExit(PtySession& s, int code) {
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (ExitStatus{false, code}));
    s.pump();
    EXPECT_TRUE(s.normalMode());
    EXPECT_TRUE(s.contains("Программа экстренно прекратила работу в результате ошибки")) << s.dump();
    EXPECT_TRUE(s.contains("Runtime error " + std::to_string(code))) << s.dump();
  }

  // Waits for the about window (columns 20-60, rows 11-16) after the splash,
  // closes it with a key and waits for the library prompt.
  static void passAboutWindow(PtySession& s) {
    ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                          std::chrono::seconds(20)))
        << s.dump();
    s.send(" ");
    ASSERT_TRUE(s.waitForText("Введите имя файла библиотеки:")) << s.dump();
  }

  // Takes the offered "tst.bib" at the library prompt, then opens the test
  // command (" Выбор тестов ", its second item) and waits for its pick list.
  static void openOfferedLibraryAndTestCommand(PtySession& s) {
    // The offered name stands in the prompt's input field (row 4).
    ASSERT_TRUE(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; }))
        << s.dump();
    s.send(keys::Enter);
    // The menu bar stands over the log's first rows until an item is chosen.
    ASSERT_TRUE(s.waitForText("Выбор тестов")) << s.dump();
    s.send(keys::Enter);
    ASSERT_TRUE(s.waitForText("Загрузка    теста")) << s.dump();
    s.send(keys::Down);
    s.send(keys::Enter);
    ASSERT_TRUE(s.waitForText("Ваш выбор:")) << s.dump();
  }

  // With a test loaded: " Вывод результатов ", file output on (the submenu
  // stays open), the overwrite form when asked, then Left to " Тестирование "
  // and its first item, which starts the run.
  static void startTheRunWithFileOutput(PtySession& s, bool overwrite = false) {
    s.send(keys::Right);
    s.send(keys::Right);
    s.send(keys::Enter);
    ASSERT_TRUE(s.waitForText("Вывод в файл: Нет")) << s.dump();
    s.send(keys::Down);
    s.send(keys::Enter);
    ASSERT_TRUE(s.waitForText("Вывод в файл: Да")) << s.dump();
    if (overwrite) {  // past " Файл: tstout.txt "
      s.send(keys::Down);
      s.send(keys::Down);
      s.send(keys::Enter);
      ASSERT_TRUE(s.waitForText("Форма: перезапись")) << s.dump();
    }
    s.send(keys::Left);
    ASSERT_TRUE(s.waitForText("Начало  нового  тестирования")) << s.dump();
    s.send(keys::Enter);
  }

  // Alt+X and "y" at the question: the program ends normally.
  static void leaveByAltX(PtySession& s) {
    s.send(keys::AltX);
    ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
    s.send("y");
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (ExitStatus{false, 0}));
  }

  std::string dir;
  PtyOptions options;
};

}  // namespace e2e
