// The results file: both forms byte for byte, the backup copy, refused and
// unopenable names, devices and pipes refused.
#include "testing/results_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "library/recording_console.h"
#include "testing/backup.h"
#include "testing/work_directory.h"

namespace testrun {
namespace {

using namespace kit::literals;
using library::testing::RecordingConsole;
using testing::readFile;
using testing::WorkDirectory;
using testing::writeFile;
using Names = std::set<std::string>;

// Writes results into a fresh directory for each test and compares the files' bytes, the log and
// the names left in the directory. The fixture's write() fills a job with the shared log, day and
// banner. The overwrite form gives Header and then the lines, after copying a file already there
// to its backup; the append form adds only an empty line and the lines. The MakeBackup tests use
// the same fixture but call the copying step directly.
const kit::Text Banner = "TST 1.0 banner";
// The file shows it as 5.3.1999, day first and without leading zeros; the time of day is not
// written.
const kit::LocalTime StartDay{1999, 3, 5, 23, 59, 0, 0};

struct ResultsFileTest : ::testing::Test {
  WorkDirectory dir;
  RecordingConsole log;
  // The blanks around the second line show that lines are written untrimmed.
  ResultLines lines{"first line", "  second  "};

  void write(const kit::Text& name, bool append, const ResultLines& result) {
    WriteResultsFile(ResultsFileJob{log, name, append, StartDay, Banner, result});
  }
  void write(const kit::Text& name, bool append) { write(name, append, lines); }
  std::vector<kit::Text> logLines() const { return log.lines(); }

  // When this fails, the test's body is not run, so nothing is written outside the work directory.
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
};

// It has to stay below Banner: objects in one file are initialised in the order of their
// definitions, and this one is built from Banner.
const std::string Header = Banner + "\r\n\r\n" + "Дата: 5.3.1999"_866 + "\r\n";
// Starts with the empty line that both forms put before the result, so it is also the whole of a
// newly appended file.
const std::string Body = "\r\nfirst line\r\n  second  \r\n";

TEST_F(ResultsFileTest, OverwriteFormOnAMissingFileWritesHeaderAndLines) {
  write("tstout.txt", false);
  EXPECT_EQ(readFile("tstout.txt"), Header + Body);
  EXPECT_EQ(dir.names(), (Names{"tstout.txt"})) << "no backup of a missing file";
  // lines() keeps the progress figures with their carriage returns, while shownLines() gives what
  // is left to see after them. Two result lines make steps of 50%.
  EXPECT_EQ(logLines(), (std::vector<kit::Text>{"Результаты выводятся в текстовый файл..."_866,
                                                "50%\r100%\rРезультаты успешно выведены в файл tstout.txt"_866}));
}

TEST_F(ResultsFileTest, AppendFormAddsAnEmptyLineAndTheLines) {
  write("tstout.txt", true);
  EXPECT_EQ(readFile("tstout.txt"), Body) << "a new file gets no banner and no date";
  write("tstout.txt", true, {"third"});
  EXPECT_EQ(readFile("tstout.txt"), Body + "\r\nthird\r\n");
  EXPECT_EQ(dir.names(), (Names{"tstout.txt"}));
  EXPECT_EQ(log.shownLines().back(), "Результаты успешно выведены в файл tstout.txt"_866);
}

// Take mode's respondent line stands between the empty line and the result
// in either form; the progress figures still count the result lines alone.
TEST_F(ResultsFileTest, ANameLineGoesJustBeforeTheResultInBothForms) {
  const kit::Text name = "Фамилия и имя: Иванова Анна"_866;
  for (const bool append : {true, false}) {
    SCOPED_TRACE(append);
    ::unlink("tstout.txt");
    RecordingConsole own;
    // The name line is the job's last field, so the two before it have to be spelled out.
    WriteResultsFile(ResultsFileJob{own, "tstout.txt", append, StartDay, Banner, lines, {}, files::writeAll, name});
    EXPECT_EQ(readFile("tstout.txt"), (append ? "" : Header) + "\r\n" + name + "\r\nfirst line\r\n  second  \r\n");
    EXPECT_EQ(own.lines().back(), "50%\r100%\rРезультаты успешно выведены в файл tstout.txt"_866);
  }
}

TEST_F(ResultsFileTest, ProgressFiguresRoundHalvesToEven) {
  // Eight lines make steps of 12.5%: 12.5 becomes 12, 37.5 becomes 38, 62.5 becomes 62 and 87.5
  // becomes 88.
  write("tstout.txt", true, ResultLines(8, "x"));
  EXPECT_TRUE(logLines().at(1).starts_with("12%\r25%\r38%\r50%\r62%\r75%\r88%\r100%\rРезультаты"_866));
}

TEST_F(ResultsFileTest, EmptyResultWritesOnlyTheFrame) {
  write("a.txt", false, {});
  write("b.txt", true, {});
  // The empty line before the result is written even when no result follows.
  EXPECT_EQ(readFile("a.txt"), Header + "\r\n");
  EXPECT_EQ(readFile("b.txt"), "\r\n");
}

TEST_F(ResultsFileTest, PaddedNameIsWrittenWithoutItsBlanksAndShownAsStored) {
  writeFile("tstout.txt", "old run\r\n");
  write("tstout.txt  ", false);
  EXPECT_EQ(dir.names(), (Names{"tstout.txt", "tstout.bak"}));
  EXPECT_EQ(readFile("tstout.bak"), "old run\r\n");
  EXPECT_EQ(readFile("tstout.txt"), Header + Body);
  // The log repeats the name with its two blanks. The blanks after "Сформирована резервная копия"
  // bring it to 31 characters, enough to cover the 30 of the message it replaces on the same line.
  EXPECT_EQ(logLines(),
            (std::vector<kit::Text>{"Результаты выводятся в текстовый файл..."_866,
                                    "Файл tstout.txt   найден!"_866,
                                    "Формируется резервная копия...\rСформирована резервная копия   "_866,
                                    "50%\r100%\rРезультаты успешно выведены в файл tstout.txt  "_866}));
}

TEST_F(ResultsFileTest, TwoOverwritesKeepThePreviousRunInTheBackup) {
  writeFile("tstout.txt", "oldest\r\n");
  write("tstout.txt", false, {"run one"});
  write("tstout.txt", false, {"run two"});
  // Only one earlier run is kept: the second overwrite replaces the backup that held "oldest".
  EXPECT_EQ(readFile("tstout.bak"), Header + "\r\nrun one\r\n");
  EXPECT_EQ(readFile("tstout.txt"), Header + "\r\nrun two\r\n");
}

TEST_F(ResultsFileTest, NamesHoldingADeviceNameAreRefused) {
  struct Case {
    const char* name;
    bool refused;
  };
  // The device name is looked for anywhere in the name, so "second.txt" is refused for its "con".
  // Case counts: "CON" and "Con.txt" are written as ordinary files.
  for (const Case c : {Case{"second.txt", true}, Case{"aux", true}, Case{"xprn.txt", true},
                       Case{"CON", false}, Case{"Con.txt", false}}) {
    for (const bool append : {true, false}) {
      log = RecordingConsole{};
      write(c.name, append);
      EXPECT_EQ(log.shownLines().at(1) == "Неверное имя файла!"_866, c.refused) << c.name << " append " << append;
      EXPECT_EQ(dir.names().count(c.name), c.refused ? 0u : 1u) << c.name;
    }
  }
}

TEST_F(ResultsFileTest, AFileThatCannotBeOpenedIsReportedInBothForms) {
  // "out.d" is there but is a directory, while "nodir/out.txt" lies in a directory that does not
  // exist.
  testing::fs::create_directory("out.d");
  for (const char* name : {"nodir/out.txt", "out.d"}) {
    for (const bool append : {true, false}) {
      log = RecordingConsole{};
      write(name, append);
      EXPECT_EQ(log.shownLines().back(), "Невозможно открыть файл!"_866) << name << " append " << append;
      EXPECT_EQ(log.written().find("успешно"_866), kit::Text::npos) << name;
    }
  }
  // Neither form left a new file or a backup behind.
  EXPECT_EQ(dir.names(), (Names{"out.d"}));
}

// A device or a named pipe in the results file's place is no results file:
// "Невозможно открыть файл!" in both forms, at once (an open of a pipe
// would wait for a reader for ever), and nothing in the directory touched.
TEST_F(ResultsFileTest, DevicesAndPipesAreRefusedInBothFormsWithoutWaiting) {
  writeFile("tstout.bak", "earlier backup");
  for (const char* device : {"/dev/full", "/dev/zero", "fifo"}) {
    // Takes away the link or pipe of the round before; for a link this removes the link and not
    // the device it leads to.
    testing::fs::remove("tstout.txt");
    if (std::string(device) == "fifo") {
      ASSERT_EQ(::mkfifo("tstout.txt", 0600), 0);
    } else {
      testing::fs::create_symlink(device, "tstout.txt");
    }
    for (const bool append : {true, false}) {
      log = RecordingConsole{};
      write("tstout.txt", append);
      EXPECT_EQ(log.shownLines().back(), "Невозможно открыть файл!"_866) << device << " append " << append;
      EXPECT_EQ(dir.names(), (Names{"tstout.txt", "tstout.bak"})) << device;
      EXPECT_EQ(readFile("tstout.bak"), "earlier backup") << "a device is not copied over a backup";
    }
    // The log is that of the overwriting round, which ran last; its third line is the refused
    // backup, ahead of the refused open.
    EXPECT_EQ(log.shownLines().at(2), "Невозможно сформировать резервную копию!"_866) << device;
  }
}

// The new files a killed writer left beside the results file and its
// backup go with the next write of either form; a running writer's stay.
TEST_F(ResultsFileTest, TemporariesAKilledWriterLeftGoWithTheNextWrite) {
  // Gives the number of a process that has ended. Without the wait the child would remain as a
  // zombie and its number would still be taken. _exit keeps the child from running the test
  // program's own exit work.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  for (const bool append : {true, false}) {
    for (const char* name : {".tstout.txt.", ".tstout.bak."}) {
      // The process number stands between the target's name and the last part, and it alone tells
      // the two kinds of leftover apart here.
      writeFile(name + dead + ".Ab1234", "left");
      writeFile(name + alive + ".Ab1234", "a running writer's");
    }
    write("tstout.txt", append);
    Names expected{"tstout.txt", ".tstout.txt." + alive + ".Ab1234", ".tstout.bak." + alive + ".Ab1234"};
    // The appending round comes first and leaves tstout.txt, so the overwriting round has a file
    // to back up.
    if (!append) expected.insert("tstout.bak");
    EXPECT_EQ(dir.names(), expected) << "append " << append;
  }
}

TEST(BackupName, LowerCaseCutAfterTheFirstDot) {
  struct Case {
    const char* name;
    const char* backup;
  };
  // The name is cut at its first dot, so "a.b.txt" gives "a.bak", and trailing blanks go as well.
  // Lower case reaches the other Russian letters here but not Ё, which stays a capital in
  // "отчЁт.bak".
  for (const Case c : {Case{"tstout.txt", "tstout.bak"}, Case{"RESULTS", "results.bak"},
                       Case{"a.b.txt", "a.bak"}, Case{"OUT.TXT   ", "out.bak"},
                       Case{"ОТЧЁТ.ТХТ", "отчЁт.bak"}, Case{".txt", ".bak"}}) {
    EXPECT_EQ(BackupName(kit::cp866::fromUtf8(c.name)), kit::cp866::fromUtf8(c.backup)) << c.name;
  }
}

// Adds nothing to the fixture; it gives the backup tests a suite name of their own.
struct MakeBackupTest : ResultsFileTest {};

TEST_F(MakeBackupTest, CopiesUnderTheBackupNameAndLeavesItInTheArgument) {
  writeFile("RESULTS", "upper\r\n");
  writeFile("a.b.txt", "dotted");
  // The names need variables because MakeBackup writes the backup's name back into its argument.
  kit::Text upper = "RESULTS", dotted = "a.b.txt";
  EXPECT_TRUE(MakeBackup(upper));
  EXPECT_TRUE(MakeBackup(dotted));
  EXPECT_EQ(upper, "results.bak");
  EXPECT_EQ(dotted, "a.bak");
  EXPECT_EQ(readFile("results.bak"), "upper\r\n");
  EXPECT_EQ(readFile("a.bak"), "dotted");
}

TEST_F(MakeBackupTest, ALargeFileIsCopiedWhole) {
  // 102407 bytes is no multiple of a usual buffer size, so a short last block is copied too. The
  // pattern repeats only every 251 bytes, so lost or swapped blocks would show.
  std::string big(100 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  writeFile("tstout.txt", big);
  kit::Text name = "tstout.txt";
  ASSERT_TRUE(MakeBackup(name));
  EXPECT_EQ(readFile("tstout.bak"), big);
}

TEST_F(MakeBackupTest, NoCopyIsAttemptedForTheseNames) {
  testing::fs::create_directory("dir.d");
  testing::fs::create_symlink("/dev/null", "dev.txt");
  // None of these names leads to a regular file: they are blank, missing, a directory, or a link
  // to a device. The answer is false and not an error.
  for (const char* name : {"", "   ", "missing.txt", "con", "PRN", "nul", "dir.d", "dev.txt"}) {
    kit::Text n = name;
    EXPECT_FALSE(MakeBackup(n)) << name;
  }
  EXPECT_EQ(dir.names(), (Names{"dir.d", "dev.txt"}));
}

TEST_F(MakeBackupTest, AFileThatIsItsOwnBackupKeepsItsContents) {
  writeFile("x.bak", "keep me");
  kit::Text name = "x.bak";
  // The backup's name is the file's own. Opening it for writing before it was read would empty it.
  EXPECT_TRUE(MakeBackup(name));
  EXPECT_EQ(readFile("x.bak"), "keep me");
}

TEST_F(MakeBackupTest, ABackupThatCannotBeWrittenIsTheRunTimeError) {
  writeFile("out.txt", "data");
  // The source can be read, so this is a copy that fails and not one that is skipped: MakeBackup
  // throws where it would otherwise return false.
  testing::fs::create_directory("out.bak");
  kit::Text name = "out.txt";
  try {
    MakeBackup(name);
    ADD_FAILURE() << "no run-time error";
  } catch (const kit::RunTimeError& e) {
    EXPECT_EQ(e.code(), 5);  // a directory in the way: access denied
  }
}

}  // namespace
}  // namespace testrun
