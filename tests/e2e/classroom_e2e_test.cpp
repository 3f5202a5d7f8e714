// Students on one server: accounts of their own (setpriv with their uids,
// one group), one group directory holding the library, the results file and
// the store, each student's program in take mode. And a shared sticky
// directory with another user's config.tst, left through the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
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

constexpr gid_t ClassGroup = 2000;
constexpr uid_t FirstStudent = 2001;
const std::string France = "Столица Франции?", Japan = "Столица Японии?", Australia = "Столица Австралии?";
const std::string Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!", Pause = "Для продолжения нажмите любую клавишу...";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ClassroomEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(::geteuid(), 0u) << "the accounts of the students are made with setpriv, as root";
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }

  // The group directory, set-group-ID so that what the students make there
  // is the group's; the library readable, the store made empty for the group.
  void makeClassDirectory() {
    classDir = dir + "/class";
    fs::create_directory(classDir);
    ASSERT_EQ(::chown(classDir.c_str(), 0, ClassGroup), 0);
    ASSERT_EQ(::chmod(classDir.c_str(), 02770), 0);
    fs::copy_file(TST_SAMPLE_LIBRARY, classDir + "/tst.bib");
    ASSERT_EQ(::chmod((classDir + "/tst.bib").c_str(), 0644), 0);
    std::ofstream(classDir + "/results.db").flush();
    ASSERT_EQ(::chown((classDir + "/results.db").c_str(), 0, ClassGroup), 0);
    ASSERT_EQ(::chmod((classDir + "/results.db").c_str(), 0660), 0);
  }

  // The program as one student: the student's uid, the class group alone.
  std::unique_ptr<PtySession> asStudent(uid_t uid, const char* umask, const std::vector<std::string>& args,
                                        const std::string& where) const {
    std::vector<std::string> argv = {"-c",
                                     std::string("umask ") + umask + "; exec setpriv --reuid=" + std::to_string(uid) +
                                         " --regid=" + std::to_string(ClassGroup) +
                                         " --clear-groups -- \"$0\" \"$@\"",
                                     e2e::binPath("tst")};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::PtyOptions opt = options;
    opt.workingDirectory = where;
    return std::make_unique<PtySession>("/bin/sh", argv, opt);
  }

  std::unique_ptr<PtySession> student(int n, const char* umask) const {
    return asStudent(FirstStudent + static_cast<uid_t>(n), umask,
                     {"--take", "tst.bib", "--test", "3", "--respondent", "Ученик " + std::to_string(n),
                      "--results-db", "results.db", "--results-file", "class.txt"},
                     classDir);
  }

  // From the start to the last question, its answer not yet given.
  static void reachTheLastQuestion(PtySession& s) {
    ASSERT_TRUE(s.waitFor([&] { return s.contains(France) && s.contains(" Окно тестирования "); })) << s.dump();
    s.send("2");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Japan) && !s.contains(France); })) << s.dump();
    s.send("1");
    ASSERT_TRUE(s.waitFor([&] { return s.contains(Australia) && !s.contains(Japan); })) << s.dump();
  }

  // The last answer, the result and Esc: the log's lines stand until a key.
  static void finish(PtySession& s) {
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
    s.send(keys::Esc);
    ASSERT_TRUE(s.waitForText(Pause)) << s.dump();
  }

  static void leave(PtySession& s) {
    s.send(" ");
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 0})) << s.dump();
  }

  std::vector<results::RunRecord> stored() const {
    std::vector<results::RunRecord> runs;
    results::openStore(classDir + "/results.db", results::OpenMode::ReadOnly)
        ->forEachRun({}, [&](const results::RunRecord& r) { runs.push_back(r); });
    return runs;
  }

  std::string classDir;
};

// With umask 022 the first student's results file is not the group's to
// write: the second is told so and goes on, and the store has both runs.
// With umask 002 both results land in the file.
TEST_F(ClassroomEndToEnd, TwoStudentsAppendingToOneResultsFile) {
  for (const char* umask : {"022", "002"}) {
    SCOPED_TRACE(umask);
    makeClassDirectory();
    if (HasFatalFailure()) return;
    const bool shared = std::string(umask) == "002";
    for (int n = 1; n <= 2; ++n) {
      const auto s = student(n, umask);
      reachTheLastQuestion(*s);
      if (HasFatalFailure()) return;
      s->send("3");
      finish(*s);
      if (HasFatalFailure()) return;
      const bool refused = n == 2 && !shared;
      EXPECT_EQ(s->contains("Невозможно открыть файл!"), refused) << s->dump();
      EXPECT_EQ(s->contains("Результаты успешно выведены в файл class.txt"), !refused) << s->dump();
      EXPECT_FALSE(s->contains("Результат не записан")) << s->dump();
      leave(*s);
    }
    const std::string file = kit::cp866::toUtf8(readAll(classDir + "/class.txt"));
    EXPECT_EQ(occurrences(file, "Фамилия и имя: Ученик 1\r\n"), 1) << file;
    EXPECT_EQ(occurrences(file, "Фамилия и имя: Ученик 2\r\n"), shared ? 1 : 0) << file;
    EXPECT_EQ(occurrences(file, Heading), shared ? 2 : 1) << file;
    std::set<std::string> respondents;
    for (const auto& run : stored()) {
      ASSERT_TRUE(run.end);
      EXPECT_EQ(run.end->ending, results::Ending::End);
      respondents.insert(run.header.respondent + "/" + run.header.login);
    }
    EXPECT_EQ(respondents, (std::set<std::string>{"Ученик 1/2002", "Ученик 2/2003"}));
    fs::remove_all(classDir);
  }
}

TEST_F(ClassroomEndToEnd, TwentyStudentsFinishingAtOnce) {
  constexpr int Students = 20;
  makeClassDirectory();
  if (HasFatalFailure()) return;
  std::vector<std::unique_ptr<PtySession>> all;
  for (int n = 1; n <= Students; ++n) all.push_back(student(n, "002"));
  for (auto& s : all) {
    reachTheLastQuestion(*s);
    if (HasFatalFailure()) return;
  }
  for (auto& s : all) s->send("3");  // twenty ends at once
  for (auto& s : all) {
    finish(*s);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s->contains("Результаты успешно выведены в файл class.txt")) << s->dump();
    EXPECT_FALSE(s->contains("Результат не записан")) << s->dump();
  }
  for (auto& s : all) leave(*s);

  const std::string file = kit::cp866::toUtf8(readAll(classDir + "/class.txt"));
  EXPECT_EQ(occurrences(file, Heading), Students);
  std::set<std::string> respondents;
  for (const auto& run : stored()) {
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->ending, results::Ending::End);
    EXPECT_EQ(run.answers.size(), 3u);
    respondents.insert(run.header.respondent);
  }
  EXPECT_EQ(respondents.size(), std::size_t{Students});
  for (int n = 1; n <= Students; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(respondents.count("Ученик " + std::to_string(n)), 1u);
    // Each result whole: the name line, then the heading, in one block.
    const std::string block = "Фамилия и имя: Ученик " + std::to_string(n) + "\r\n";
    const std::size_t at = file.find(block);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(file.substr(at + block.size(), 100).find(Heading), kit::cp866::toUtf8(kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76)).find(Heading));
  }
}

// Leaving the program where config.tst is another user's, in a sticky
// shared directory, or where the directory may not be written: never the
// run-time error. The colours as the file holds them are not saved again;
// other ones are reported as not saved, and the exit completes.
TEST_F(ClassroomEndToEnd, LeavingWhereConfigTstCannotBeWrittenNeverEndsWithARunTimeError) {
  const std::string saved =
      "TEXTBODYCOLOR= 7/ 0/ 0\r\nTEXTSELECTCOLOR= 0/ 7/ 0\r\nFRAMECOLOR= 7/ 0/ 0\r\n"
      "HEADERCOLOR= 7/ 0/ 0\r\nMENUBODYCOLOR= 0/ 7/ 0\r\nMENUSELECTCOLOR= 7/ 0/ 0\r\n"
      "FRAMEMENU= 0/ 7/ 0\r\n";
  const std::string otherForm = "textbodycolor=7/0/0\r\n";
  struct Case {
    const char* what;
    mode_t directoryMode;
    std::string config;  // empty: none, and the directory is the student's own
    bool note;
  };
  const Case cases[] = {
      {"sticky, another user's config.tst as saved", 01777, saved, false},
      {"sticky, another user's config.tst in another form", 01777, otherForm, true},
      {"a directory the student may not write, no config.tst", 0755, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), c.directoryMode), 0);
    if (!c.config.empty()) {
      std::ofstream(shared + "/config.tst", std::ios::binary) << c.config;
      ASSERT_EQ(::chown((shared + "/config.tst").c_str(), FirstStudent, ClassGroup), 0);
      ASSERT_EQ(::chmod((shared + "/config.tst").c_str(), 0644), 0);
    }
    const auto s = asStudent(FirstStudent + 1, "022", {}, shared);
    passAboutWindow(*s);
    if (HasFatalFailure()) return;
    s->send(keys::Esc);
    ASSERT_TRUE(s->waitForText("Выбор тестов")) << s->dump();
    leaveByAltX(*s);
    EXPECT_FALSE(s->contains("Runtime error")) << s->dump();
    EXPECT_EQ(s->contains("Конфигурация не сохранена: нет права записи в файл config.tst"), c.note) << s->dump();
    EXPECT_EQ(c.config.empty() ? "" : readAll(shared + "/config.tst"), c.config);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(shared)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, c.config.empty() ? std::vector<std::string>{} : std::vector<std::string>{"config.tst"});
    fs::remove_all(shared);
  }
}

}  // namespace
