// Take mode in plain lines (--plain), in the real program: on pipes, on a
// terminal with TERM=dumb, and against the screen, which must record the
// same runs and write the same results files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pipe_session.h"
#include "program_fixture.h"
#include "results/store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string Prompt = "Ваш ответ: ";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The bytes a plain transcript may not hold: ESC and every control byte but
// CR, LF and TAB.
std::string forbiddenBytes(const std::string& out) {
  std::string found;
  for (const char c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\r' && c != '\n' && c != '\t') || b == 0x7F) found += std::to_string(b) + " ";
  }
  return found;
}

// A run as stored, without what differs between any two runs: the ids, the
// times and the terminal's path (none on a pipe).
results::RunRecord comparable(results::RunRecord r) {
  r.header.runId.clear();
  r.header.startedAt = {};
  r.header.terminal.clear();
  for (auto& a : r.answers) a.elapsedCs = 0;
  if (r.end) r.end->endedAt = {};
  return r;
}

// One answer: what the screen shows when it is asked for, and the digit.
struct Step {
  std::string screenText;  // on the screen (anywhere) when the question is asked
  std::string key;
  bool late = false;  // given once more than the one-second limit has passed
};

struct FrontEndCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<Step> steps;
};

class PlainEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
    // One question: a random run asks it every time, so its order is known.
    writeFile("one.tst", std::string("title \"Один\"\nscale 1 \"Шкала\"\nrange 0 2\n  \"Мало\"\nrange 3 65535\n"
                                     "  \"Много\"\nquestion \"Согласны?\"\n  answer \"Да\" points 2\n"
                                     "  answer \"Нет\"\nend\n"));
    e2e::PipeSession build(e2e::binPath("tstbib"), {"build", "one.tst", "-o", "one.bib"}, options);
    ASSERT_EQ(build.waitExit(), (e2e::ExitStatus{false, 0})) << build.errors();
  }

  std::vector<std::string> takeArgs(const FrontEndCase& c, const std::string& file) const {
    std::vector<std::string> args{"--results-db", "r.db", "--results-file", file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    return args;
  }

  std::vector<results::RunRecord> stored() const {
    std::vector<results::RunRecord> runs;
    results::openStore(dir + "/r.db", results::OpenMode::ReadOnly)->forEachRun({}, [&](const results::RunRecord& r) {
      runs.push_back(comparable(r));
    });
    return runs;
  }

  // The late answer waits for the limit to have passed since the question
  // was asked (the run's start lies before).
  static void pauseIfLate(const Step& step, std::chrono::steady_clock::time_point asked) {
    if (step.late) std::this_thread::sleep_until(asked + 1100ms);
  }

  void onTheScreen(const FrontEndCase& c) {
    e2e::PtySession s(e2e::binPath("tst"), takeArgs(c, "screen.txt"), options);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(s.waitFor([&] { return s.contains(step.screenText); })) << step.screenText << "\n" << s.dump();
      pauseIfLate(step, std::chrono::steady_clock::now());
      s.send(step.key);
      if (step.late) {
        ASSERT_TRUE(s.waitForText("Testing overtime!")) << s.dump();
        s.send(" ");
      }
    }
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find("ВНИМАНИЕ! РЕЗУЛЬТАТ!") != std::string::npos; })) << s.dump();
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitForText("Для продолжения нажмите любую клавишу...")) << s.dump();
    s.send(" ");
    EXPECT_EQ(s.waitExit(), (e2e::ExitStatus{false, 0})) << s.dump();
  }

  void onAPipe(const FrontEndCase& c) {
    auto args = takeArgs(c, "pipe.txt");
    args.push_back("--plain");
    e2e::PipeSession p(e2e::binPath("tst"), args, options);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      ASSERT_TRUE(p.waitForOutput(Prompt, static_cast<int>(i + 1))) << p.output();
      pauseIfLate(c.steps[i], std::chrono::steady_clock::now());
      p.send(c.steps[i].key + "\n");
    }
    EXPECT_EQ(p.waitExit(), (e2e::ExitStatus{false, 0})) << p.output() << p.errors();
    EXPECT_EQ(forbiddenBytes(p.output()), "");
  }

  void onADumbTerminal(const FrontEndCase& c) {
    auto args = takeArgs(c, "dumb.txt");
    args.push_back("--plain");
    e2e::PtyOptions dumb = options;
    dumb.environment["TERM"] = "dumb";
    e2e::PtySession s(e2e::binPath("tst"), args, dumb);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      ASSERT_TRUE(s.waitFor([&] { return occurrences(s.output(), Prompt) > i; })) << s.output();
      pauseIfLate(c.steps[i], std::chrono::steady_clock::now());
      s.send(c.steps[i].key + "\r");
    }
    EXPECT_EQ(s.waitExit(), (e2e::ExitStatus{false, 0})) << s.output();
    EXPECT_EQ(forbiddenBytes(s.output()), "");
    EXPECT_TRUE(s.ttyModesRestored());
  }
};

// The sample's first test on pipes, as a script would drive it: "?" asks the
// question again, 0 is refused in words, then forward, to the hint, back and
// on to the end. The whole transcript, line for line.
TEST_F(PlainEndToEnd, TheSampleFirstTestReadsAsTheseLines) {
  const std::string expected = R"T(Сканируется библиотека тестов ...
Файл @DIR@/tst.bib успешно загружен в систему
Загружается тест "Режим дня (ветвление и возврат)" ...
Формируется структура теста ...
Тест успешно сформирован
Тест: Режим дня (ветвление и возврат)
Ответ - номер и Enter; ? и Enter - вопрос ещё раз; Esc и Enter - прервать тестирование.

Вы планируете свой день заранее?
1. Да
2. Иногда
3. Нет
Ваш ответ: 

Вы планируете свой день заранее?
1. Да
2. Иногда
3. Нет
Ваш ответ: 
Такого ответа нет. Введите номер ответа от 1 до 3.

Вы планируете свой день заранее?
1. Да
2. Иногда
3. Нет
Ваш ответ: 

Во сколько вы обычно встаёте?
1. До 7
2. С 7 до 9
3. После 9
4. Когда как
Ваш ответ: 

Если вы встаёте в разное время,
вспомните обычный будний день
и ответьте на вопрос ещё раз.
1. Хорошо
Ваш ответ: 

Во сколько вы обычно встаёте?
1. До 7
2. С 7 до 9
3. После 9
4. Когда как
Ваш ответ: 

Вы делаете зарядку по утрам?
1. Да
2. Нет
Ваш ответ: 

Вы успеваете сделать всё,
что наметили на день?
1. Да
2. Почти
3. Нет
Ваш ответ: 

ВНИМАНИЕ! РЕЗУЛЬТАТ!
Режим дня (ветвление и возврат)
Организованность
Вы живёте без плана.
Попробуйте с утра записывать три главных дела.

Бодрость
Вам не хватает движения и утренней бодрости.

Результаты выводятся в текстовый файл...
Результаты успешно выведены в файл out.txt
Система тестирования TST, версия 1.0
Тесты с ветвлением и пятью шкалами
)T";
  e2e::PipeSession p(e2e::binPath("tst"),
                     {"--take", "tst.bib", "--test", "1", "--plain", "--results-file", "out.txt"}, options);
  p.send("?\n0\n3\n4\n1\n1\n2\n1\n");
  p.closeInput();
  ASSERT_EQ(p.waitExit(), (e2e::ExitStatus{false, 0})) << p.output() << p.errors();
  std::string want = expected;
  want.replace(want.find("@DIR@"), 5, dir);
  EXPECT_EQ(p.output(), want);
  EXPECT_EQ(forbiddenBytes(p.output()), "");
  EXPECT_EQ(p.errors(), "");
}

// How a plain run ends short of its result: a line with Esc or the end of
// the input interrupts it (its store row ends so), and at the name the same
// ends the program before any run.
TEST_F(PlainEndToEnd, EscOrTheEndOfTheInputEndItAsEscDoesOnTheScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string input;
    int status;
    const char* line;  // what it says last
    std::size_t runs;  // rows in the store afterwards (cumulative)
  };
  const Case cases[] = {
      {"Esc at a question", {}, "2\n\x1b\n", 170, "Тестирование прервано по инициативе пользователя", 1},
      {"end of input", {}, "2\n", 170, "Тестирование прервано по инициативе пользователя", 2},
      {"end of input at the name", {"--ask-name"}, "", 171, "Введите фамилию и имя: ", 2},
      {"Esc at the name", {"--ask-name"}, "\x1b\n", 171, "Введите фамилию и имя: ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--take", "tst.bib", "--test", "3", "--plain", "--results-db", "r.db"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    e2e::PipeSession p(e2e::binPath("tst"), args, options);
    p.send(c.input);
    p.closeInput();
    ASSERT_EQ(p.waitExit(), (e2e::ExitStatus{false, c.status})) << p.output() << p.errors();
    EXPECT_NE(p.output().find(c.line), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find("ВНИМАНИЕ! РЕЗУЛЬТАТ!"), std::string::npos);
    const auto runs = stored();
    ASSERT_EQ(runs.size(), c.runs);
    ASSERT_TRUE(runs.back().end);
    EXPECT_EQ(runs.back().end->ending, results::Ending::Interrupted);
  }
}

// The name is asked as a line: an empty one and one with a letter code page
// 866 cannot hold are refused in words; the one given, its blanks made
// single, goes to the store and the results file.
TEST_F(PlainEndToEnd, TheNameIsAskedAsALine) {
  e2e::PipeSession p(e2e::binPath("tst"),
                     {"--take", "tst.bib", "--test", "3", "--plain", "--ask-name", "--results-db", "r.db",
                      "--results-file", "out.txt"},
                     options);
  p.send("   \nІванова Ганна\n  Иванова   Анна  \n2\n1\n3\n");
  p.closeInput();
  ASSERT_EQ(p.waitExit(), (e2e::ExitStatus{false, 0})) << p.output() << p.errors();
  EXPECT_EQ(occurrences(p.output(), "Введите фамилию и имя: "), 3u) << p.output();
  EXPECT_EQ(occurrences(p.output(), "Фамилия и имя не введены."), 1u) << p.output();
  // The Ukrainian І has no form in code page 866.
  EXPECT_EQ(occurrences(p.output(), "В фамилии и имени есть знак, который программа не может записать."), 1u);
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].header.respondent, "Иванова Анна");
  EXPECT_NE(readAll(dir + "/out.txt").find("\x94\xa0\xac\xa8\xab\xa8\xef \xa8 \xa8\xac\xef: "), std::string::npos)
      << "the respondent line, in code page 866";
}

// The locale decides the bytes: a KOI8-R one gets KOI8-R, one without
// Cyrillic is refused before anything is read or written.
TEST_F(PlainEndToEnd, TheLocalesSetDecidesTheBytes) {
  e2e::PtyOptions koi8 = options;
  koi8.environment["LANG"] = "ru_RU.KOI8-R";
  e2e::PipeSession p(e2e::binPath("tst"), {"--take", "tst.bib", "--test", "3", "--plain"}, koi8);
  p.send("2\n1\n3\n");
  p.closeInput();
  ASSERT_EQ(p.waitExit(), (e2e::ExitStatus{false, 0})) << p.errors();
  // "Ваш ответ: " in KOI8-R.
  EXPECT_NE(p.output().find("\xf7\xc1\xdb \xcf\xd4\xd7\xc5\xd4: "), std::string::npos) << p.output();
  EXPECT_EQ(forbiddenBytes(p.output()), "");

  e2e::PtyOptions latin = options;
  latin.environment["LANG"] = "en_US.ISO-8859-1";
  e2e::PipeSession refused(e2e::binPath("tst"), {"--take", "tst.bib", "--test", "3", "--plain"}, latin);
  refused.closeInput();
  ASSERT_EQ(refused.waitExit(), (e2e::ExitStatus{false, 69}));
  EXPECT_EQ(refused.output(), "");
  EXPECT_NE(refused.errors().find("ISO-8859-1"), std::string::npos) << refused.errors();
}

// TERM=dumb does not choose plain lines: without --plain take mode is
// refused as the menu program is, and told the option.
TEST_F(PlainEndToEnd, ADumbTerminalWithoutPlainIsRefusedAndToldTheOption) {
  e2e::PtyOptions dumb = options;
  dumb.environment["TERM"] = "dumb";
  e2e::PtySession s(e2e::binPath("tst"), {"--take", "tst.bib", "--test", "3"}, dumb);
  ASSERT_EQ(s.waitExit(), (e2e::ExitStatus{false, 69})) << s.output();
  EXPECT_NE(s.output().find("add --plain"), std::string::npos) << s.output();
  EXPECT_EQ(forbiddenBytes(s.output()), "");
}

// A refusal is lines too, and waits for nothing: --once after a completed run.
TEST_F(PlainEndToEnd, TheOnceRefusalIsLinesAndWaitsForNothing) {
  for (const int status : {0, 172}) {
    e2e::PipeSession p(e2e::binPath("tst"),
                       {"--take", "tst.bib", "--test", "3", "--plain", "--once", "--results-db", "r.db"}, options);
    p.send("2\n1\n3\n");
    p.closeInput();
    ASSERT_EQ(p.waitExit(), (e2e::ExitStatus{false, status})) << p.output() << p.errors();
    EXPECT_EQ(p.output().find("Этот тест уже пройден") != std::string::npos, status == 172) << p.output();
    EXPECT_EQ(forbiddenBytes(p.output()), "");
  }
  EXPECT_EQ(stored().size(), 1u);
}

class ThreeFrontEnds : public PlainEndToEnd, public ::testing::WithParamInterface<FrontEndCase> {};

// The same answers through the screen, a pipe and a dumb terminal: three
// runs stored alike (but ids, times and the terminal) and three results
// files alike.
TEST_P(ThreeFrontEnds, RecordTheSameRunsAndWriteTheSameFiles) {
  const FrontEndCase& c = GetParam();
  onTheScreen(c);
  if (HasFatalFailure()) return;
  onAPipe(c);
  if (HasFatalFailure()) return;
  onADumbTerminal(c);
  if (HasFatalFailure()) return;
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(runs[2], runs[0]);
  ASSERT_TRUE(runs[0].end);
  const std::string file = readAll(dir + "/screen.txt");
  EXPECT_FALSE(file.empty());
  EXPECT_EQ(readAll(dir + "/pipe.txt"), file);
  EXPECT_EQ(readAll(dir + "/dumb.txt"), file);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ThreeFrontEnds,
    ::testing::Values(
        // Forward, to a hint and back to the question it came from.
        FrontEndCase{"Branching",
                     {"--take", "tst.bib", "--test", "1"},
                     {{"Вы планируете", "3"},
                      {"Во сколько", "4"},
                      {"Если вы встаёте", "1"},
                      {"Во сколько", "1"},
                      {"зарядку по утрам", "2"},
                      {"Вы успеваете", "1"}}},
        FrontEndCase{"Random",
                     {"--take", "one.bib", "--test", "1", "--random", "3"},
                     {{" 0%", "1"}, {"33%", "2"}, {"67%", "1"}}},
        FrontEndCase{"CutByTheTimeLimit",
                     {"--take", "tst.bib", "--test", "3", "--time-limit", "1"},
                     {{"Столица Франции?", "2", true}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
