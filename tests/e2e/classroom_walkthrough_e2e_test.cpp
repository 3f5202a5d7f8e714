// docs/classroom.md followed on this machine: its shell blocks are read out
// of the file and run in order as the operator would run them, with a
// directory of the test's own in place of /srv/class and the class group
// given by number. The accounts are the one step stood in for: a student's
// login is the wrapper run under the student's uid by setpriv.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr gid_t ClassGroup = 2000;
const std::string France = "Столица Франции?", Japan = "Столица Японии?", Australia = "Столица Австралии?";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

class ClassroomWalkthrough : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::geteuid(), 0u) << "the walk-through is the operator's, as root";
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    classDir = dir + "/srv-class";
    options.environment["PATH"] = e2e::binPath("") + ":/usr/bin:/bin";
    steps = stepsOf(readAll(std::string(TST_SOURCE_DIR) + "/docs/classroom.md"));
  }

  // Runs a step as root in sh -e, after the names of step 1 and this
  // machine's in their place; its standard output and error in `out`.
  void runStep(const std::string& name, std::string* out = nullptr) {
    ASSERT_EQ(steps.count(name), 1u) << "docs/classroom.md has no step " << name;
    const std::string script = steps.at("names") + "CLASS='" + classDir + "'\nGROUP=" +
                               std::to_string(ClassGroup) + "\nLIBRARY='" + TST_SAMPLE_LIBRARY + "'\n" +
                               steps.at(name);
    std::ofstream(dir + "/step.sh") << script;
    PtySession s("/bin/sh", {"-e", dir + "/step.sh"}, options);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << script;
    if (out != nullptr) *out = s.output();
    ASSERT_EQ(*status, (e2e::ExitStatus{false, 0})) << script << "\n" << s.output();
  }

  // A student logs in: the wrapper as the login shell, under the student's uid.
  std::unique_ptr<PtySession> login(uid_t uid, const std::vector<std::string>& shellArgs = {}) const {
    std::vector<std::string> args = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(ClassGroup),
                                     "--clear-groups", "--", classDir + "/bin/take-test"};
    args.insert(args.end(), shellArgs.begin(), shellArgs.end());
    e2e::PtyOptions opt = options;
    opt.workingDirectory = "/";
    return std::make_unique<PtySession>("/usr/bin/setpriv", args, opt);
  }

  static void typeName(PtySession& s, const std::string& name) {
    ASSERT_TRUE(s.waitForText("Введите фамилию и имя:")) << s.dump();
    s.send(name);
    s.send(keys::Enter);
  }

  // The whole session of a student who gives the name and answers.
  static void takeTheTest(PtySession& s, const std::string& name) {
    typeName(s, name);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.contains(France) && s.contains(" Окно тестирования "); })) << s.dump();
    s.send("2");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Japan) && !s.contains(France); })) << s.dump();
    s.send("1");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Australia) && !s.contains(Japan); })) << s.dump();
    s.send("3");
    ASSERT_TRUE(s.waitForText("ВНИМАНИЕ! РЕЗУЛЬТАТ!")) << s.dump();
    s.send(keys::Esc);
    ASSERT_TRUE(s.waitForText("Для продолжения нажмите любую клавишу...")) << s.dump();
    EXPECT_TRUE(s.contains("Результаты успешно выведены в файл class.txt")) << s.dump();
    s.send(" ");
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  }

  std::string classDir;
  std::map<std::string, std::string> steps;
};

TEST_F(ClassroomWalkthrough, TheOperatorsStepsOnThisMachine) {
  runStep("directory");
  runStep("wrapper");
  if (HasFatalFailure()) return;
  struct stat st {};
  ASSERT_EQ(::stat(classDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02770u);
  EXPECT_EQ(st.st_gid, ClassGroup);

  // Two students take the test; a command given to the login is ignored.
  {
    const auto anna = login(2101, {"-c", "cat /etc/shadow"});
    takeTheTest(*anna, "Иванова Анна");
    if (HasFatalFailure()) return;
    EXPECT_EQ(anna->output().find("root:"), std::string::npos);
  }
  {
    const auto boris = login(2102);
    takeTheTest(*boris, "Петров Борис");
    if (HasFatalFailure()) return;
  }
  // The first one again, under the same name: refused.
  {
    const auto again = login(2101);
    typeName(*again, "Иванова Анна");
    ASSERT_TRUE(again->waitForText("Этот тест уже пройден")) << again->dump();
    again->send(" ");
    const auto status = again->waitExit();
    ASSERT_TRUE(status.has_value()) << again->dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 172}));
    EXPECT_NE(again->output().find("already taken by login '2101' (Иванова Анна)"), std::string::npos)
        << again->output();
  }

  // Both results in the group's file (umask 002), both runs in the store.
  ASSERT_EQ(::stat((classDir + "/class.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, ClassGroup);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  const std::string text = kit::cp866::toUtf8(readAll(classDir + "/class.txt"));
  EXPECT_NE(text.find("Фамилия и имя: Иванова Анна\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Фамилия и имя: Петров Борис\r\n"), std::string::npos) << text;
  std::set<std::string> runs;
  results::openStore(classDir + "/results.db", results::OpenMode::ReadOnly)
      ->forEachRun({}, [&](const results::RunRecord& r) {
        runs.insert(r.header.respondent + "/" + r.header.login + "/" + r.header.testTitle);
      });
  EXPECT_EQ(runs, (std::set<std::string>{"Иванова Анна/2101/Столицы", "Петров Борис/2102/Столицы"}));

  // Collecting: the list, the spreadsheet's CSV and the text in UTF-8.
  std::string listed;
  runStep("collect", &listed);
  if (HasFatalFailure()) return;
  for (const std::string who : {"Иванова Анна", "Петров Борис"}) {
    EXPECT_NE(listed.find(who), std::string::npos) << listed;
    EXPECT_NE(readAll(classDir + "/class.csv").find(who), std::string::npos);
    EXPECT_NE(readAll(classDir + "/class-utf8.txt").find("Фамилия и имя: " + who), std::string::npos);
  }
  EXPECT_TRUE(readAll(classDir + "/class.csv").starts_with("\xEF\xBB\xBF")) << "the spreadsheet form";
}

}  // namespace
