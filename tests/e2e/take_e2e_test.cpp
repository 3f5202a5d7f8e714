// Take mode in the real program: one test straight from the command line,
// nothing else of the program reachable, the name asked for, a second run
// refused, and every refusal before the terminal is touched.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "program_fixture.h"
#include "results/store.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;
using e2e::PtySession;
namespace keys = e2e::keys;

const std::string France = "Столица Франции?", Japan = "Столица Японии?", Australia = "Столица Австралии?";
const std::string Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!", Pause = "Для продолжения нажмите любую клавишу...";
const std::string NamePrompt = "Введите фамилию и имя:";
const std::string OnceRefusal = "Этот тест уже пройден (или идёт в другом сеансе).";

// Texts that only the menu, the chooser or the exit question show.
const char* const Elsewhere[] = {"Выбор тестов", "Тестирование ", "Вывод результатов", "Вы хотите уйти?",
                                 "Введите имя файла библиотеки", "Загрузка    теста", "Ваш выбор:"};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TakeEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

  std::unique_ptr<PtySession> take(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--take", "tst.bib"});
    return std::make_unique<PtySession>(e2e::binPath("tst"), args, options);
  }

  std::vector<results::RunRecord> stored() const {
    std::vector<results::RunRecord> runs;
    results::openStore(dir + "/r.db", results::OpenMode::ReadOnly)->forEachRun({}, [&](const results::RunRecord& r) {
      runs.push_back(r);
    });
    return runs;
  }

  static void expectNothingElse(const PtySession& s) {
    for (const char* text : Elsewhere) EXPECT_FALSE(s.contains(text)) << text << "\n" << s.dump();
  }

  // The first question in the testing window.
  static void waitForTheFirstQuestion(PtySession& s) {
    ASSERT_TRUE(s.waitFor([&] { return s.contains(France) && s.contains(" Окно тестирования "); })) << s.dump();
  }

  // "Столицы", all three right, from the first question to its result.
  static void answerTheCapitals(PtySession& s) {
    waitForTheFirstQuestion(s);
    if (HasFatalFailure()) return;
    s.send("2");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Japan) && !s.contains(France); })) << s.dump();
    s.send("1");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Australia) && !s.contains(Japan); })) << s.dump();
    s.send("3");
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos && s.contains("Отлично!"); }))
        << s.dump();
  }

  static void expectExit(PtySession& s, int status) {
    const auto exit = s.waitExit();
    ASSERT_TRUE(exit.has_value()) << s.dump();
    EXPECT_EQ(*exit, (e2e::ExitStatus{false, status})) << s.dump();
    EXPECT_TRUE(s.normalMode());
  }

  static int bells(const PtySession& s) { return static_cast<int>(std::count(s.output().begin(), s.output().end(), '\a')); }
};

TEST_F(TakeEndToEnd, TheTestByNumberOrTitleRunsFromItsFirstQuestionAndEndsWithZeroAfterEscOnTheResult) {
  for (const char* test : {"3", "Столицы"}) {
    SCOPED_TRACE(test);
    const auto s = take({"--test", test});
    answerTheCapitals(*s);
    if (HasFatalFailure()) return;
    expectNothingElse(*s);
    s->send(keys::Esc);
    expectExit(*s, 0);
  }
  EXPECT_FALSE(fs::exists(dir + "/config.tst")) << "take mode never saves the configuration";
}

TEST_F(TakeEndToEnd, EscInTheRunEndsWithTheInterruptedStatusAndTheStoreSaysInterrupted) {
  const auto s = take({"--test", "3", "--results-db", "r.db"});
  waitForTheFirstQuestion(*s);
  if (HasFatalFailure()) return;
  s->send(keys::Esc);
  expectExit(*s, 170);
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(runs[0].end);
  EXPECT_EQ(runs[0].end->ending, results::Ending::Interrupted);
  EXPECT_EQ(runs[0].header.testNumber, 3);
  EXPECT_EQ(runs[0].header.testTitle, "Столицы");
}

// The settings come from the command line: two questions drawn at random,
// no result on the screen, the result appended to the named file; the log's
// last lines wait for a key.
TEST_F(TakeEndToEnd, TheRunsSettingsComeFromTheCommandLine) {
  const auto s = take({"--test", "3", "--random", "2", "--no-screen", "--results-file", "class.txt"});
  for (int answered = 0; answered < 2; ++answered) {
    ASSERT_TRUE(s->waitFor([&] {
      return s->contains(" Окно тестирования ") && (s->contains(France) || s->contains(Japan) || s->contains(Australia));
    })) << s->dump();
    const std::string shown = s->contains(France) ? France : s->contains(Japan) ? Japan : Australia;
    s->send("1");
    ASSERT_TRUE(s->waitFor([&] { return !s->contains(shown) || s->contains(Pause); })) << s->dump();
  }
  ASSERT_TRUE(s->waitForText(Pause)) << s->dump();
  EXPECT_TRUE(s->contains("Результаты успешно выведены в файл class.txt")) << s->dump();
  EXPECT_FALSE(s->contains(Heading)) << s->dump();
  s->send(" ");
  expectExit(*s, 0);
  const std::string file = readAll(dir + "/class.txt");
  EXPECT_TRUE(file.starts_with("\r\n" + kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76)))
      << "the append form, no name line without a name";
}

TEST_F(TakeEndToEnd, TheAskedNameRefusesEmptyWithABeepAndIsRecordedInTheStoreAndTheFile) {
  const auto s = take({"--test", "3", "--ask-name", "--results-db", "r.db", "--results-file", "out.txt"});
  ASSERT_TRUE(s->waitForText(NamePrompt)) << s->dump();
  EXPECT_TRUE(s->contains(" Регистрация ")) << s->dump();
  const int before = bells(*s);
  s->send(keys::Enter);
  ASSERT_TRUE(s->waitFor([&] { return bells(*s) > before; })) << "an empty name beeps";
  EXPECT_TRUE(s->contains(NamePrompt)) << s->dump();
  s->send("Иванова Анна");
  s->send(keys::Enter);
  answerTheCapitals(*s);
  if (HasFatalFailure()) return;
  s->send(keys::Esc);
  ASSERT_TRUE(s->waitForText(Pause)) << s->dump();
  s->send(" ");
  expectExit(*s, 0);

  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].header.respondent, "Иванова Анна");
  const std::string file = readAll(dir + "/out.txt");
  EXPECT_TRUE(file.starts_with("\r\n"_866 + "Фамилия и имя: Иванова Анна\r\n"_866 + kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76)))
      << kit::cp866::toUtf8(file);
}

TEST_F(TakeEndToEnd, EscAtTheNameEndsWithoutARun) {
  const auto s = take({"--test", "3", "--ask-name", "--results-db", "r.db"});
  ASSERT_TRUE(s->waitForText(NamePrompt)) << s->dump();
  s->send("Петров");
  s->send(keys::Esc);
  expectExit(*s, 171);
  EXPECT_FALSE(fs::exists(dir + "/r.db")) << "no run, so no store was opened";
}

// The end requests end take mode as they end the program: by the signal,
// with the terminal given back.
TEST_F(TakeEndToEnd, EndRequestsInTheRunEndByTheSignal) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const auto s = take({"--test", "3"});
    waitForTheFirstQuestion(*s);
    if (HasFatalFailure()) return;
    s->signal(sig);
    const auto exit = s->waitExit();
    ASSERT_TRUE(exit.has_value()) << s->dump();
    EXPECT_EQ(*exit, (e2e::ExitStatus{true, sig}));
    EXPECT_TRUE(s->normalMode());
  }
}

// A completed run of the test by this login and respondent refuses the next
// one, before the screen with --respondent, after the name with --ask-name;
// another respondent, or an interrupted run, refuses nothing.
TEST_F(TakeEndToEnd, OnceRefusesASecondCompletedRun) {
  const std::vector<std::string> once = {"--test", "3", "--results-db", "r.db", "--once"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = once;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  {
    const auto interrupted = take(with({"--respondent", "Петров"}));
    waitForTheFirstQuestion(*interrupted);
    if (HasFatalFailure()) return;
    interrupted->send(keys::Esc);
    expectExit(*interrupted, 170);
  }
  {
    const auto first = take(with({"--respondent", "Петров"}));
    answerTheCapitals(*first);
    if (HasFatalFailure()) return;
    first->send(keys::Esc);
    expectExit(*first, 0);
  }
  {
    // The refusal stays on the screen until a key, then the status.
    const auto again = take(with({"--respondent", "Петров"}));
    ASSERT_TRUE(again->waitForText(OnceRefusal)) << again->dump();
    again->send(" ");
    expectExit(*again, 172);
    EXPECT_NE(again->output().find("already taken"), std::string::npos) << again->output();
  }
  {
    const auto asked = take(with({"--ask-name"}));
    ASSERT_TRUE(asked->waitForText(NamePrompt)) << asked->dump();
    asked->send("Петров");
    asked->send(keys::Enter);
    ASSERT_TRUE(asked->waitForText(OnceRefusal)) << asked->dump();
    asked->send(" ");
    expectExit(*asked, 172);
    EXPECT_NE(asked->output().find("already taken"), std::string::npos) << asked->output();
  }
  {
    const auto other = take(with({"--respondent", "Сидоров"}));
    waitForTheFirstQuestion(*other);
    if (HasFatalFailure()) return;
    other->send(keys::Esc);
    expectExit(*other, 170);
  }
  EXPECT_EQ(stored().size(), 3u);
}

// --once is one step with the run's start: a session of the same login and
// name, started while another is at question 2 or at the same moment, is
// refused, and the run in progress goes on to its end.
TEST_F(TakeEndToEnd, OnceCountsARunInProgressSoOverlappingSessionsRunOnce) {
  const std::vector<std::string> args = {"--test", "3", "--results-db", "r.db", "--once", "--respondent", "Петров"};
  {
    const auto first = take(args);
    waitForTheFirstQuestion(*first);
    if (HasFatalFailure()) return;
    first->send("2");
    ASSERT_TRUE(first->waitFor([&] { return first->contains(Japan); })) << first->dump();
    const auto second = take(args);
    ASSERT_TRUE(second->waitForText(OnceRefusal)) << second->dump();
    second->send(" ");
    expectExit(*second, 172);
    first->send("1");
    ASSERT_TRUE(first->waitFor([&] { return first->contains(Australia); })) << first->dump();
    first->send("3");
    ASSERT_TRUE(first->waitForText(Heading)) << first->dump();
    first->send(keys::Esc);
    expectExit(*first, 0);
  }
  // Two started together, under another name: one runs, one is refused.
  std::vector<std::string> together = args;
  together.back() = "Сидоров";
  const auto a = take(together), b = take(together);
  const auto decided = [](PtySession& s) {
    return s.waitFor([&] { return s.contains(France) || s.contains(OnceRefusal); });
  };
  ASSERT_TRUE(decided(*a)) << a->dump();
  ASSERT_TRUE(decided(*b)) << b->dump();
  EXPECT_NE(a->contains(France), b->contains(France)) << a->dump() << b->dump();
  for (PtySession* s : {a.get(), b.get()}) s->send(keys::Esc);
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].header.respondent, "Петров");
  EXPECT_EQ(runs[1].header.respondent, "Сидоров");
}

// config.tst that take mode cannot use never stops the class: it is passed
// over (the default colours), the log says so, and the name window comes.
// The unreadable one is the teacher's 0600 file met by a student's program.
TEST_F(TakeEndToEnd, AConfigFileThatCannotBeUsedIsPassedOverAndTheLogSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool asStudent;
    std::string why;
  };
  const Case cases[] = {
      {"unreadable", [](const std::string& p) { std::ofstream(p) << "TEXTBODYCOLOR= 7/ 1/ 0\r\n"; fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
       true, "нет доступа на чтение"},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, false, "нет доступа на чтение"},
      {"damaged", [](const std::string& p) { std::ofstream(p) << "TEXTBODYCOLOR= 7/ 1/ 0\r\ncolour=7/0/0\r\n"; }, false,
       "он повреждён или слишком велик"},
      {"2 GB, sparse", [](const std::string& p) { std::ofstream(p) << "x"; fs::resize_file(p, 2LL << 30); }, false,
       "он повреждён или слишком велик"},
  };
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string config = dir + "/config.tst";
    fs::remove_all(config);
    c.make(config);
    std::vector<std::string> args = {"--take", "tst.bib", "--test", "3", "--ask-name"};
    std::unique_ptr<PtySession> s;
    if (c.asStudent && ::geteuid() == 0) {
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", e2e::binPath("tst")});
      s = std::make_unique<PtySession>("/usr/bin/setpriv", args, options);
    } else {
      s = std::make_unique<PtySession>(e2e::binPath("tst"), args, options);
    }
    ASSERT_TRUE(s->waitForText(NamePrompt)) << s->dump();
    EXPECT_TRUE(s->contains("Файл config.tst не использован: " + c.why)) << s->dump();
    EXPECT_NE(s->cell(40, 20).bg, 4) << "the default colours, not the file's blue";
    s->send(keys::Esc);
    expectExit(*s, 171);
  }
}

// The name field says no aloud: a letter code page 866 cannot hold, and a
// letter past the field's 38, each beep and change nothing; the name is kept
// with its blanks trimmed and made single, so --once knows it again.
TEST_F(TakeEndToEnd, TheNameFieldBeepsAtWhatItCannotTakeAndBlanksAreMadeSingle) {
  const std::vector<std::string> args = {"--test", "3", "--ask-name", "--once", "--results-db", "r.db"};
  {
    const auto s = take(args);
    ASSERT_TRUE(s->waitForText(NamePrompt)) << s->dump();
    s->send(" Иванова   Анна ");
    s->send("Ґ");   // U+0490
    s->send("😀");  // U+1F600
    // The bells ring as the keys are read; the field is drawn when the
    // keys typed ahead are done, so both are waited for.
    ASSERT_TRUE(s->waitFor([&] { return bells(*s) == 2 && s->text(33, 12, 17) == " Иванова   Анна  "; }))
        << s->dump();
    s->send(keys::Enter);
    answerTheCapitals(*s);
    if (HasFatalFailure()) return;
    s->send(keys::Esc);
    expectExit(*s, 0);
  }
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].header.respondent, "Иванова Анна");
  {
    const auto again = take(args);
    ASSERT_TRUE(again->waitForText(NamePrompt)) << again->dump();
    again->send("Иванова Анна");
    again->send(keys::Enter);
    ASSERT_TRUE(again->waitForText(OnceRefusal)) << again->dump();
    again->send(" ");
    expectExit(*again, 172);
  }
  {
    const auto full = take(args);
    ASSERT_TRUE(full->waitForText(NamePrompt)) << full->dump();
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "я";
    full->send(forty);
    const std::string shown = forty.substr(0, 38 * 2) + " ";
    ASSERT_TRUE(full->waitFor([&] { return bells(*full) == 2 && full->text(33, 12, 39) == shown; }))
        << full->dump();
    full->send(keys::Esc);
    expectExit(*full, 171);
  }
}

// A missing library, a test not in it and a bad option: status 2, the reason
// on standard error, and not one control sequence on the terminal.
TEST_F(TakeEndToEnd, RefusalsComeBeforeTheTerminalIsTouched) {
  fs::create_directory(dir + "/adir");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--take", "missing.bib", "--test", "1"}, "tst: cannot open the library 'missing.bib': no such file\n"},
      {{"--take", "adir", "--test", "1"}, "tst: cannot open the library 'adir'"},
      {{"--take", "tst.bib", "--test", "7"}, "tst: the library 'tst.bib' holds no test '7' (it holds 6)\n"},
      {{"--take", "tst.bib", "--test", "0"}, "tst: the library 'tst.bib' holds no test '0'"},
      {{"--take", "tst.bib", "--test", "Столица"}, "tst: the library 'tst.bib' holds no test 'Столица'"},
      {{"--take", "tst.bib"}, "tst: option '--take' needs '--test N' or '--test TITLE'\n"},
      {{"--take", "tst.bib", "--test", "3", "--random", "100"}, "tst: option '--random' takes a number from 1 to 99\n"},
      {{"--take", "tst.bib", "--test", "3", "--time-limit", "-1"}, "tst: option '--time-limit' takes seconds"},
      {{"--take", "tst.bib", "--test", "3", "--overwrite"}, "tst: option '--overwrite' needs '--results-file'\n"},
      {{"--take", "tst.bib", "--test", "3", "--results-file", "a-very-long-name.txt"}, "tst: option '--results-file'"},
      {{"--take", "tst.bib", "--test", "3", "--once"}, "tst: option '--once' needs a results store"},
      {{"--test", "3"}, "tst: option '--test' needs '--take'\n"},
      {{"--take", "tst.bib", "--test", "3", "--bogus"}, "tst: unrecognized option '--bogus'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>err.txt", e2e::binPath("tst")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    PtySession s("/bin/sh", args, options);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 2}));
    EXPECT_EQ(s.output(), "") << "nothing on the terminal";
    const std::string error = readAll(dir + "/err.txt");
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

// No key reaches the menu, the chooser or the exit question, in the run or
// on the result. Each key is followed by one whose effect shows: an answer
// in the run, Esc on the result, which must then end the program. (Enter in
// the run gives the highlighted answer, as it always does.)
TEST_F(TakeEndToEnd, NoKeyReachesAnythingButTheRun) {
  struct Key {
    const char* name;
    std::string bytes;
    bool inTheRun;  // sent at a question too, not only on the result
  };
  const Key table[] = {
      {"Alt+X", std::string(keys::AltX), true},
      {"F10", std::string(keys::F10), true},
      {"Alt+S", "\x1bs", true},
      {"Alt+C", "\x1b" "c", true},
      {"Enter", std::string(keys::Enter), false},
      {"a click on the top row", e2e::mousePress(3, 1), true},
      {"a click on the answer bar", e2e::mousePress(10, 22), true},
      {"a click in the middle", e2e::mousePress(40, 12), true},
      {"a right click", e2e::mousePress(70, 24, 2), true},
  };
  for (const Key& key : table) {
    SCOPED_TRACE(key.name);
    const auto s = take({"--test", "3"});
    waitForTheFirstQuestion(*s);
    if (HasFatalFailure()) return;
    if (key.inTheRun) s->send(key.bytes);
    s->send("2");
    ASSERT_TRUE(s->waitFor([&] { return s->contains(Japan) && !s->contains(France); })) << s->dump();
    expectNothingElse(*s);
    s->send("1");
    ASSERT_TRUE(s->waitFor([&] { return s->contains(Australia) && !s->contains(Japan); })) << s->dump();
    s->send("3");
    ASSERT_TRUE(s->waitFor([&] { return s->row(3).find(Heading) != std::string::npos; })) << s->dump();
    s->send(key.bytes);
    s->send(keys::Esc);
    expectExit(*s, 0);
    expectNothingElse(*s);
  }
}

}  // namespace
