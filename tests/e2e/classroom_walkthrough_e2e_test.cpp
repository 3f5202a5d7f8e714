// docs/classroom.md followed on this machine: its step blocks are read out of
// the file and run exactly as written, in order, as root in sh, with the
// names of step 1 set to a directory, a group and accounts of the test's own
// and PREFIX to the build tree (the installed layout). The accounts are real
// (useradd, by the guide's own block; removed afterwards whatever happens),
// students log in with `su -` (a login shell's environment), and collecting
// runs in the C locale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "program_fixture.h"
#include "results/store.h"

namespace {

namespace fs = std::filesystem;
using e2e::PtySession;
namespace keys = e2e::keys;

const std::string France = "Столица Франции?", Japan = "Столица Японии?", Australia = "Столица Австралии?";
const std::string Refusal = "Этот тест уже пройден (или идёт в другом сеансе).";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sh block that follows "<!-- step: NAME -->" in the walk-through.
std::map<std::string, std::string> stepsOf(const std::string& doc) {
  std::map<std::string, std::string> steps;
  const std::string mark = "<!-- step: ";
  for (std::size_t at = doc.find(mark); at != std::string::npos; at = doc.find(mark, at + 1)) {
    const std::size_t nameEnd = doc.find(" -->", at);
    const std::string name = doc.substr(at + mark.size(), nameEnd - at - mark.size());
    const std::size_t open = doc.find("```sh\n", nameEnd);
    const std::size_t close = doc.find("\n```", open + 6);
    steps[name] = doc.substr(open + 6, close - open - 6 + 1);
  }
  return steps;
}

// The test's accounts and group, removed when it ends however it ends.
class Accounts {
 public:
  Accounts(const std::string& tag, int n) : group_("tstc" + tag + std::to_string(::getpid())) {
    for (int i = 1; i <= n; ++i) users_.push_back(group_ + "s" + std::to_string(i));
  }
  ~Accounts() {
    for (const std::string& u : users_) std::system(("userdel -r -f " + u + " >/dev/null 2>&1").c_str());
    std::system(("groupdel " + group_ + " >/dev/null 2>&1").c_str());
  }
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;
  const std::string& group() const { return group_; }
  const std::vector<std::string>& users() const { return users_; }
  std::string list() const {
    std::string all;
    for (const std::string& u : users_) all += (all.empty() ? "" : " ") + u;
    return all;
  }

 private:
  std::string group_;
  std::vector<std::string> users_;
};

class ClassroomWalkthrough : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::geteuid(), 0u) << "the walk-through is the operator's, as root";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    classDir = dir + "/srv-class";
    steps = stepsOf(readAll(std::string(TST_SOURCE_DIR) + "/docs/classroom.md"));
  }

  // Runs a step as root in sh -e, after the names of step 1 and this
  // machine's in their place; its standard output and error in `out`.
  void runStep(const std::string& name, const Accounts& accounts, std::string* out = nullptr,
               bool cLocale = false) {
    ASSERT_EQ(steps.count(name), 1u) << "docs/classroom.md has no step " << name;
    const std::string script = steps.at("names") + "CLASS='" + classDir + "'\nGROUP=" + accounts.group() +
                               "\nSTUDENTS='" + accounts.list() + "'\nPREFIX='" + TST_BUILD_DIR + "'\nLIBRARY='" +
                               TST_SAMPLE_LIBRARY + "'\n" + steps.at(name);
    std::ofstream(dir + "/step.sh") << script;
    e2e::PtyOptions opt = options;
    opt.environment = {{"TERM", "xterm-256color"}, {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}};
    if (!cLocale) opt.environment["LANG"] = "C.UTF-8";
    PtySession s("/bin/sh", {"-e", dir + "/step.sh"}, opt);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << script;
    if (out != nullptr) *out = s.output();
    ASSERT_EQ(*status, (e2e::ExitStatus{false, 0})) << script << "\n" << s.output();
  }

  void prepareTheClass(const Accounts& accounts) {
    for (const char* step : {"accounts", "directory", "wrapper"}) {
      runStep(step, accounts);
      if (HasFatalFailure()) return;
    }
  }

  // A student logs in, as at a terminal: su - gives the login's own
  // environment and runs its login shell, the wrapper.
  std::unique_ptr<PtySession> login(const std::string& user, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"-", user};
    args.insert(args.end(), more.begin(), more.end());
    e2e::PtyOptions opt = options;
    opt.workingDirectory = "/";
    opt.environment = {{"TERM", "xterm-256color"}, {"PATH", "/usr/bin:/bin"}};
    return std::make_unique<PtySession>("/bin/su", args, opt);
  }

  static void typeName(PtySession& s, const std::string& name) {
    ASSERT_TRUE(s.waitForText("Введите фамилию и имя:")) << s.dump();
    s.send(name);
    s.send(keys::Enter);
  }

  // Sends `key` to each session once its screen shows `question` (and no
  // longer `previous`), all of them before waiting for the next.
  static void answerAll(const std::vector<PtySession*>& all, const std::string& question, const char* key,
                        const std::string& previous) {
    for (PtySession* s : all) {
      ASSERT_TRUE(s->waitFor([&] { return s->contains(question) && (previous.empty() || !s->contains(previous)); }))
          << s->dump();
      s->send(key);
    }
  }

  // From the first question to the status 0, for every session together.
  static void finishAll(const std::vector<PtySession*>& all) {
    answerAll(all, France, "2", "");
    answerAll(all, Japan, "1", France);
    answerAll(all, Australia, "3", Japan);
    for (PtySession* s : all) {
      ASSERT_TRUE(s->waitForText("ВНИМАНИЕ! РЕЗУЛЬТАТ!")) << s->dump();
      s->send(keys::Esc);
    }
    for (PtySession* s : all) {
      ASSERT_TRUE(s->waitForText("Для продолжения нажмите любую клавишу...")) << s->dump();
      EXPECT_TRUE(s->contains("Результаты успешно выведены в файл class.txt")) << s->dump();
      s->send(" ");
    }
    for (PtySession* s : all) {
      const auto status = s->waitExit();
      ASSERT_TRUE(status.has_value()) << s->dump();
      EXPECT_EQ(*status, (e2e::ExitStatus{false, 0})) << s->dump();
    }
  }

  // Respondent / login of every run that reached its result.
  std::multiset<std::string> finishedRuns() const {
    std::multiset<std::string> runs;
    results::openStore(classDir + "/results.db", results::OpenMode::ReadOnly)
        ->forEachRun({}, [&](const results::RunRecord& r) {
          if (r.end && r.end->ending == results::Ending::End) runs.insert(r.header.respondent + "/" + r.header.login);
        });
    return runs;
  }

  std::string classDir;
  std::map<std::string, std::string> steps;
};

TEST_F(ClassroomWalkthrough, TheOperatorsStepsWithTwoRealAccounts) {
  const Accounts accounts("w", 2);
  prepareTheClass(accounts);
  if (HasFatalFailure()) return;
  struct stat st {};
  ASSERT_EQ(::stat(classDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  const std::string& anna = accounts.users()[0];
  const std::string& boris = accounts.users()[1];

  // Two students take the test; a command given to the login is ignored.
  {
    const auto s = login(anna, {"-c", "cat /etc/shadow"});
    typeName(*s, "Иванова Анна");
    finishAll({s.get()});
    if (HasFatalFailure()) return;
    EXPECT_EQ(s->output().find("root:"), std::string::npos);
  }
  {
    const auto s = login(boris);
    typeName(*s, "Петров Борис");
    finishAll({s.get()});
    if (HasFatalFailure()) return;
  }
  // The first one again, under the same name: refused in the window.
  {
    const auto again = login(anna);
    typeName(*again, "Иванова Анна");
    ASSERT_TRUE(again->waitForText(Refusal)) << again->dump();
    again->send(" ");
    const auto status = again->waitExit();
    ASSERT_TRUE(status.has_value()) << again->dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 172}));
  }

  // Both results in the group's file (umask 002), both runs in the store.
  ASSERT_EQ(::stat((classDir + "/class.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  EXPECT_EQ(finishedRuns(), (std::multiset<std::string>{"Иванова Анна/" + anna, "Петров Борис/" + boris}));

  // Collecting, in the C locale: the list, the spreadsheet's CSV and the text in UTF-8.
  std::string listed;
  runStep("collect", accounts, &listed, true);
  if (HasFatalFailure()) return;
  for (const std::string who : {"Иванова Анна", "Петров Борис"}) {
    EXPECT_NE(listed.find(who), std::string::npos) << listed;
    EXPECT_NE(readAll(classDir + "/class.csv").find(who), std::string::npos);
    EXPECT_NE(readAll(classDir + "/class-utf8.txt").find("Фамилия и имя: " + who), std::string::npos);
  }
  EXPECT_TRUE(readAll(classDir + "/class.csv").starts_with("\xEF\xBB\xBF")) << "the spreadsheet form";
}

// A class of 25 at the same moment, with the teacher's config.tst that no
// student may read in the directory, and five of them logged in twice at
// once under --once: every run lands in the store and the file, and each of
// the five has one run that reached its result.
TEST_F(ClassroomWalkthrough, TwentyFiveStudentsAtOnceAndFiveOfThemTwice) {
  constexpr int Class = 25, Twice = 5;
  const Accounts accounts("c", Class);
  prepareTheClass(accounts);
  if (HasFatalFailure()) return;
  std::ofstream(classDir + "/config.tst") << "TEXTBODYCOLOR= 7/ 1/ 0\r\n";
  ASSERT_EQ(::chmod((classDir + "/config.tst").c_str(), 0600), 0);

  std::vector<std::unique_ptr<PtySession>> sessions;
  std::vector<std::string> names;
  for (int i = 0; i < Class + Twice; ++i) {
    const int student = i % Class;
    sessions.push_back(login(accounts.users()[static_cast<std::size_t>(student)]));
    names.push_back("Ученик " + std::to_string(student + 1));
  }
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    PtySession& s = *sessions[i];
    ASSERT_TRUE(s.waitForText("Введите фамилию и имя:")) << s.dump();
    EXPECT_TRUE(s.contains("Файл config.tst не использован: нет доступа на чтение")) << s.dump();
    typeName(s, names[i]);
    if (HasFatalFailure()) return;
  }
  // Each session runs or is refused; of a student's two, exactly one runs.
  std::vector<PtySession*> running;
  std::vector<int> runsOf(Class, 0);
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    PtySession& s = *sessions[i];
    ASSERT_TRUE(s.waitFor([&] { return s.contains(France) || s.contains(Refusal); })) << s.dump();
    if (s.contains(France)) {
      running.push_back(&s);
      ++runsOf[i % Class];
    } else {
      s.send(" ");
      const auto status = s.waitExit();
      ASSERT_TRUE(status.has_value()) << s.dump();
      EXPECT_EQ(*status, (e2e::ExitStatus{false, 172}));
    }
  }
  EXPECT_EQ(runsOf, std::vector<int>(Class, 1));
  finishAll(running);
  if (HasFatalFailure()) return;

  std::multiset<std::string> expected;
  for (int i = 0; i < Class; ++i) expected.insert(names[static_cast<std::size_t>(i)] + "/" + accounts.users()[static_cast<std::size_t>(i)]);
  EXPECT_EQ(finishedRuns(), expected);
  const std::string text = kit::cp866::toUtf8(readAll(classDir + "/class.txt"));
  EXPECT_EQ(count(text, "Фамилия и имя: Ученик "), Class) << text;
}

}  // namespace
