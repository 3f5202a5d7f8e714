// The real program with a results store: the sample library in the working
// directory, the way to the first question, and the store read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "results/store.h"
#include "sample_run.h"

class ResultsEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

  std::string db() const { return dir + "/r.db"; }

  // Every run of the store at path (r.db by default), oldest first; none
  // when it cannot be read.
  std::vector<results::RunRecord> stored(const std::string& path = "") const {
    std::vector<results::RunRecord> runs;
    try {
      results::openStore(path.empty() ? db() : path, results::OpenMode::ReadOnly)
          ->forEachRun({}, [&](const results::RunRecord& r) { runs.push_back(r); });
    } catch (const results::StoreError&) {
    }
    return runs;
  }

  // From the start to the first question of the sample's first test, with
  // the time limit (seconds) set through the menu when not 0 and file output
  // switched on.
  static void startTheRun(e2e::PtySession& s, int timeLimit = 0) {
    passAboutWindow(s);
    if (::testing::Test::HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText(std::string(" ") + e2e::sample::Title + " ")) << s.dump();
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    if (timeLimit != 0) setTimeLimit(s, timeLimit);
    if (::testing::Test::HasFatalFailure()) return;
    startTheRunWithFileOutput(s);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.contains(e2e::sample::FirstQuestion) && s.contains(" Окно тестирования "); }))
        << s.dump();
  }

  // " Тестирование ", its last item "Время (сек): 0", the new figure; the
  // menu is left at the bar as it was, the submenu at its first item.
  static void setTimeLimit(e2e::PtySession& s, int seconds) {
    s.send(e2e::keys::Right);
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Время (сек): 0")) << s.dump();
    s.send(e2e::keys::End);
    s.send(e2e::keys::Enter);
    s.send(std::to_string(seconds));
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Время (сек): " + std::to_string(seconds))) << s.dump();
    s.send(e2e::keys::Home);  // the submenu opens again at the item it was left at
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return !s.contains("Время (сек)"); })) << s.dump();
    s.send(e2e::keys::Left);
  }
};
