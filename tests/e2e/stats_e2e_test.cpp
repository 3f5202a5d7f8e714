// The figures of tstres stats and norms over runs taken through the real
// program in take mode: a linear test with two scales, a branching test and
// a test taken both whole and in random order, checked figure by figure
// against an independent computation (tests/tstres/check_stats.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

using e2e::PtySession;

// Each question title must keep the form "Вопрос N?" with one digit and be unique within its test:
// take() reads N from the screen to choose the answer, and knows that a question has been answered
// when its title disappears.
const char* const Source = R"(title "Линейный"
scale 1 "Первая"
range 0 65535
  "Итог первой."
scale 2 "Вторая"
range 0 65535
  "Итог второй."
question "Вопрос 1?"
  answer "А" points 2
  answer "Б" points 1 scale 2
  answer "В"
question "Вопрос 2?"
  answer "А" points 1
  answer "Б" points 3 scale 2
  answer "В" points 2
question "Вопрос 3?"
  answer "А" points 3
  answer "Б" points 1
  answer "В" points 2 scale 2
question "Вопрос 4?"
  answer "А"
  answer "Б" points 2
  answer "В" points 1 scale 2
end
test
title "Ветвление"
scale 1 "Смелость"
range 0 65535
  "Итог."
question "Вопрос 1?"
  answer "Вперёд" points 2 next third
  answer "Назад"
question "Вопрос 2?"
  answer "Да" points 1
  answer "Нет"
question third "Вопрос 3?"
  answer "Да" points 3
  answer "Нет" points 1
end
test
title "Случайный"
scale 1 "Знания"
range 0 65535
  "Итог."
question "Вопрос 1?"
  answer "Да" points 1
  answer "Нет"
question "Вопрос 2?"
  answer "Да" points 2
  answer "Нет"
question "Вопрос 3?"
  answer "Да" points 1
  answer "Нет" points 1
  answer "Не знаю"
question "Вопрос 4?"
  answer "Да"
  answer "Нет" points 2
question "Вопрос 5?"
  answer "Да" points 3
  answer "Нет" points 1
end
)";

struct Plan {
  // Passed to --test as it stands, so it counts from 1 in the order of the tests in Source.
  int test;
  int random;  // 0: the whole test
  // Must not exceed the shortest answer list in the test, or take() could press a key that one of
  // the questions doesn't offer. The third test therefore has 2, though its question 3 lists three
  // answers.
  int answers; // the answers its questions offer
};

class StatsEndToEnd : public e2e::ProgramTest {
 protected:
  // Runs in the test's directory, so the commands can use bare file names. The result is the raw
  // status of std::system, and callers rely only on 0 meaning that both the cd and the command
  // succeeded.
  int shell(const std::string& command) const { return std::system(("cd " + dir + " && " + command).c_str()); }

  // One run in take mode, each question answered by the plan's rule, to its result.
  void take(const Plan& plan, int run) const {
    // Respondents are numbered within a plan, so run 0 of every plan is recorded under the same
    // name.
    std::vector<std::string> args{"--take", "lib.bib", "--test", std::to_string(plan.test), "--results-db", "r.db",
                                  "--respondent", "Ученик " + std::to_string(run)};
    if (plan.random) args.insert(args.end(), {"--random", std::to_string(plan.random)});
    PtySession s(e2e::binPath("tst"), args, options);
    const std::regex asked("Вопрос ([0-9])\\?");
    for (;;) {
      std::smatch m;
      std::string screen;
      // The match holds iterators into screen, so screen lives outside the lambda and must stay
      // unchanged until m has been read. When the result window ends the wait, m may hold no
      // match, hence the check for it before m[1] is used.
      ASSERT_TRUE(s.waitFor([&] {
        screen.clear();
        for (int y = 1; y <= 25; ++y) screen += s.row(y) + "\n";
        return s.contains("ВНИМАНИЕ! РЕЗУЛЬТАТ!") || (s.contains(" Окно тестирования ") && std::regex_search(screen, m, asked));
      })) << s.dump();
      if (s.contains("ВНИМАНИЕ! РЕЗУЛЬТАТ!")) break;
      const int question = std::stoi(m[1]);
      // Fixed arithmetic makes the runs differ yet repeat exactly. Run 2, question 3, three
      // answers: (14 + 9 + 6) % 3 = 2, so key 3 is sent.
      const int answer = 1 + (run * 7 + question * 3 + run * question) % plan.answers;
      s.send(std::to_string(answer));
      const std::string shown = m[0];
      // Without this wait the next pass could match the same question again and send a second key,
      // which would answer the following one.
      ASSERT_TRUE(s.waitFor([&] { return !s.contains(shown) || s.contains("ВНИМАНИЕ! РЕЗУЛЬТАТ!"); })) << s.dump();
    }
    s.send(e2e::keys::Esc);
    const auto exit = s.waitExit();
    ASSERT_TRUE(exit.has_value()) << s.dump();
    EXPECT_EQ(*exit, (e2e::ExitStatus{false, 0})) << s.dump();
  }
};

TEST_F(StatsEndToEnd, StatsAndNormsOfRealRunsEqualAnIndependentComputation) {
  std::ofstream(dir + "/lib.tst") << Source;
  ASSERT_EQ(shell(e2e::binPath("tstbib") + " build lib.tst -o lib.bib"), 0);
  for (const auto& [plan, runs] : {std::pair{Plan{1, 0, 3}, 8}, {Plan{2, 0, 2}, 7}, {Plan{3, 0, 2}, 4},
                                   {Plan{3, 3, 2}, 6}}) {
    for (int r = 0; r < runs; ++r) {
      take(plan, r);
      // A failed ASSERT inside take() leaves only take(), so the test has to stop here itself.
      if (HasFatalFailure()) return;
    }
  }
  const std::string tstres = e2e::binPath("tstres");
  ASSERT_EQ(shell(tstres + " stats r.db -o stats.json"), 0);
  ASSERT_EQ(shell(tstres + " norms r.db -o norms.json"), 0);
  EXPECT_EQ(shell("python3 " TST_SOURCE_DIR "/tests/tstres/check_stats.py r.db lib.tst lib.bib stats.json norms.json"), 0);
}

}  // namespace
