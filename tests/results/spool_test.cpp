// The local spool: where it is, a run kept whole when its store fails (mode
// 0600, replaced whole at each event), and a flush that sends each run once,
// to its own target or to another, and leaves a run its writer still holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "results/spool.h"
#include "results/store.h"
#include "results/store_writer.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
using results::OpenMode;
using results::RunRecord;
namespace fs = std::filesystem;

// A kept run lies in the spool as its id followed by .run, so these constants also give the file
// names the tests look for.
const std::string IdA = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdB = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";

TEST(Spool, ItsDirectoryFollowsXdgStateHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<fs::path> dir;
  };
  // An absolute XDG value wins over home. A null, empty or relative one falls back to .local/state
  // under home, and with no XDG value a null or empty home leaves no spool directory at all, which
  // is an empty optional and not an error.
  const Case cases[] = {
      {"/var/state", "/home/anna", fs::path("/var/state/tst/spool")},
      {nullptr, "/home/anna", fs::path("/home/anna/.local/state/tst/spool")},
      {"relative/state", "/home/anna", fs::path("/home/anna/.local/state/tst/spool")},  // as XDG says: ignored
      {"", "/home/anna", fs::path("/home/anna/.local/state/tst/spool")},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(results::spoolDirectory(c.xdg, c.home), c.dir) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
}

TEST(Spool, ItsFileHoldsTheWholeRunAndItsTarget) {
  // The three runs differ in their optional parts: one with an end, one with neither answers nor
  // end, and one naming who recorded it in Cyrillic letters. Each must survive writing and parsing
  // unchanged.
  for (const RunRecord& run : {sampleRun(IdA), begunRun(IdB), recordedBy(sampleRun(IdA), "анна")}) {
    const auto back = results::parseSpoolText(results::spoolText({"/srv/r.db", run}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->target, "/srv/r.db");
    EXPECT_EQ(back->run, run);
  }
  // Bad text must come back as an empty optional, since an exception would fail the test as well.
  // The cases are no text, an object without fields, an object whose run is empty, and an array
  // cut short.
  for (const char* broken : {"", "{}", "{\"format\": 2, \"target\": \"x\", \"run\": {}}", "[1,"})
    EXPECT_FALSE(results::parseSpoolText(broken)) << broken;
}

// Files the first format wrote (times as {cs, offset}, parts as arrays, the
// end nested) are read as they were written: a spool kept by an older
// program is sent by a newer one.
TEST(Spool, AFileOfTheFirstFormatIsStillRead) {
  // The compiler joins the raw pieces into one line of JSON, and the cuts fall anywhere, even
  // inside a word, so a space added at a seam would change the data. The backslashes are JSON
  // escapes. The end's cs 179817940527 is hundredths of a second since 1970, 06:16:45.27 UTC on 25
  // December 2026, and the offset of 180 minutes makes that 09:16:45.27 local time.
  const std::string whole =
      R"~({"format":1,"run":{"answers":[[1,4,2,"Скорее да",512,true],[2,1,10,"",1033,true],[3,7,1,"Нет",70100,)~"
      R"~(false]],"end":{"ended_at":{"cs":179817940527,"offset":180},"ending":"time_limit","ranges":[[1,2,10,1)~"
      R"~(5,"Выраженная экстраверсия;\nобщителен"],[5,1,0,3,""]],"result_lines":["  Экстраверсия:  12  ","","С)~"
      R"~(трока, с \"кавычками\"; и ;"],"totals":[[1,"Экстраверсия",12],[2,"Нейротизм",-3],[3,"",0],[4,"",0],[)~"
      R"~(5,"Ложь",2]]},"host":"class-1","library_path":"/srv/tests/tst.bib","library_sha256":"aaaaaaaaaaaaaaa)~"
      R"~(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","login":"ivanova","program_version":"1.0","random)~"
      R"~(_count":12,"randomised":true,"respondent":"Иванова Анна","run_id":"0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6)~"
      R"~(c7d","started_at":{"cs":179817870327,"offset":180},"terminal":"/dev/pts/3","test_number":2,"test_tit)~"
      R"~(le":"Тест \"Характер\", часть 1","time_limit_s":600},"target":"/srv/r.db"})~";
  // This text has answers but no end key, as for a run cut off midway. The parser must take the
  // missing key as a run without an end and not as damage.
  const std::string begun =
      R"~({"format":1,"run":{"answers":[[1,4,2,"Скорее да",512,true],[2,1,10,"",1033,true],[3,7,1,"Нет",70100,)~"
      R"~(false]],"host":"class-1","library_path":"/srv/tests/tst.bib","library_sha256":"aaaaaaaaaaaaaaaaaaaaa)~"
      R"~(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","login":"ivanova","program_version":"1.0","random_count)~"
      R"~(":12,"randomised":true,"respondent":"Иванова Анна","run_id":"0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d",")~"
      R"~(started_at":{"cs":179817870327,"offset":180},"terminal":"/dev/pts/3","test_number":2,"test_title":"Т)~"
      R"~(ест \"Характер\", часть 1","time_limit_s":600},"target":"/srv/r.db"})~";
  // begunRun gives neither answers nor an end, so the answers are copied in from the full sample
  // to match the second text.
  RunRecord answered = begunRun(IdA);
  answered.answers = sampleRun(IdA).answers;
  for (const auto& [text, run] : {std::pair{whole, sampleRun(IdA)}, std::pair{begun, answered}}) {
    const auto back = results::parseSpoolText(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->target, "/srv/r.db");
    EXPECT_EQ(back->run, run);
  }
}

// A file that cannot be opened yields an empty string, which parseSpoolText turns into an empty
// optional, so a missing spool file shows up at the check of the parsed result.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A run recorded through the writer: its failure, and whether it was kept.
std::optional<std::string> recordInto(const std::string& target, const std::optional<fs::path>& spool,
                                      const RunRecord& run) {
  // The calls follow a run's life: the header at construction, then the answers, then the end if
  // there is one. finish comes last, and keptLocally is asked after it, when the outcome is known.
  results::StoreWriter writer(target, run.header, spool);
  for (const auto& a : run.answers) writer.addAnswer(a);
  if (run.end) writer.endRun(*run.end);
  const auto reason = writer.finish();
  // No reason means the store took the run. A caller that asserts a true result is therefore
  // demanding that the store failed.
  if (!reason) return std::nullopt;
  return *reason + (writer.keptLocally() ? " (kept)" : " (not kept)");
}

TEST(Spool, ARunItsStoreCannotTakeIsKeptWholeForItsOwnerAlone) {
  StoreDir s;
  std::ofstream(s.db) << "not a database, only text that is long enough to be looked at by SQLite";
  const fs::path spool = s.dir.path("state/tst/spool");
  EXPECT_EQ(recordInto(s.db, spool, sampleRun(IdA)), "файл не является базой данных (kept)");
  const fs::path file = spool / (IdA + ".run");
  // The mask drops the file type bits from st_mode and leaves the permissions. The spool directory
  // did not exist before the run, so its 0700 below is the writer's doing.
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(spool.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto kept = results::parseSpoolText(bytesOf(file));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->run, sampleRun(IdA));
  EXPECT_EQ(kept->target, s.db);
  for (const auto& e : fs::directory_iterator(spool))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << "no temporary file is left: " << e.path();
}

TEST(Spool, WhenTheSpoolCannotBeWrittenTheReasonSaysTheRunIsNotKept) {
  StoreDir s;
  std::ofstream(s.db) << "not a database, only text that is long enough to be looked at by SQLite";
  // A plain file in the middle of the path stops the directories from being made even for root,
  // whom permission bits would not hold back.
  std::ofstream(s.dir.path("state")) << "a file where the directory would be";
  EXPECT_EQ(recordInto(s.db, s.dir.path("state/tst/spool"), sampleRun(IdA)),
            "файл не является базой данных (not kept)");
  // With no spool directory given the answer is the same: the store's own reason, and a run that
  // is not kept.
  EXPECT_EQ(recordInto(s.db, std::nullopt, sampleRun(IdA)), "файл не является базой данных (not kept)");
}

TEST(Spool, AFlushSendsEachRunOnceToItsTargetOrToTheOneGiven) {
  StoreDir s;
  const fs::path spool = s.dir.path("spool");
  const std::string elsewhere = s.dir.path("other.db");
  std::ofstream(s.db) << "not a database, only text that is long enough to be looked at by SQLite";
  // Both runs name the same unusable target, so the flush below keeps two runs yet lists one
  // problem.
  ASSERT_TRUE(recordInto(s.db, spool, sampleRun(IdA)));
  ASSERT_TRUE(recordInto(s.db, spool, begunRun(IdB)));

  auto report = results::flushSpool(spool, std::nullopt);
  EXPECT_EQ(report.kept, 2) << "the target still cannot take them";
  EXPECT_EQ(report.problems, std::vector<std::string>{s.db + ": файл не является базой данных"}) << "once a target";

  // With the bad file gone, the flush can make a new database at the same path, so the same two
  // spool files now go through.
  fs::remove(s.db);
  // The same run in the spool twice (a copy restored from a backup, a
  // flush cut off after its commit): the second is recognised.
  const fs::path copy = s.dir.path("copy");
  fs::create_directory(copy);
  // The copy has to be taken before the flush, which removes the files it has sent.
  fs::copy_file(spool / (IdA + ".run"), copy / (IdA + ".run"));
  report = results::flushSpool(spool, std::nullopt);
  EXPECT_EQ(report.sent, 2);
  EXPECT_EQ(report.kept, 0);
  EXPECT_TRUE(fs::is_empty(spool)) << "what landed is removed, its lock too";
  report = results::flushSpool(copy, std::nullopt);
  EXPECT_EQ(report.sent, 0);
  // The run is already in the store, so it counts as already there and not as sent.
  EXPECT_EQ(report.already, 1);
  // Two runs and three answers: all three belong to IdA, as IdB was begun without any. A second
  // landing of IdA would have made it six.
  EXPECT_EQ(sqlValue(s.db, "SELECT count(*) || '/' || (SELECT count(*) FROM answers) FROM runs"), "2/3");

  // SQLite creates a missing file but not a missing directory, so this target fails and the run is
  // kept. It still cannot be opened at the flush, so one run sent proves that the target given
  // replaced the recorded one.
  ASSERT_TRUE(recordInto(s.dir.path("no-such-dir/r.db"), spool, sampleRun("3d7f4a6b-9e5c-4d1b-8f4a-5b6c7d8e9fa0")));
  report = results::flushSpool(spool, elsewhere);
  EXPECT_EQ(report.sent, 1);
  EXPECT_EQ(sqlValue(elsewhere, "SELECT count(*) FROM runs"), "1");
}

TEST(Spool, AFlushLeavesARunItsWriterIsStillKeeping) {
  StoreDir s;
  const fs::path spool = s.dir.path("spool");
  // The entry's lifetime is the hold on the run. It must outlive both flushes, because a flush may
  // send the file once the entry is gone.
  results::SpoolEntry entry(spool, IdA);
  entry.keep({s.db, begunRun(IdA)});
  EXPECT_EQ(results::flushSpool(spool, std::nullopt).sent, 0);
  EXPECT_TRUE(fs::exists(spool / (IdA + ".run")));
  // Keeping again under the same entry puts the finished run in place of the begun one, and the
  // hold lasts across the replacement.
  entry.keep({s.db, sampleRun(IdA)});
  EXPECT_EQ(results::flushSpool(spool, std::nullopt).sent, 0);
  EXPECT_EQ(results::parseSpoolText(bytesOf(spool / (IdA + ".run")))->run, sampleRun(IdA)) << "replaced whole";
}

TEST(Spool, AFileThatIsNotARunIsKeptAndReported) {
  StoreDir s;
  const fs::path spool = s.dir.path("spool");
  fs::create_directory(spool);
  // The name is that of a proper run file, but the JSON stops in the middle of a key. The problem
  // is reported under the file's name, even though a usable target is given.
  std::ofstream(spool / (IdA + ".run")) << "{\"format\": 1, \"ta";
  const auto report = results::flushSpool(spool, s.db);
  EXPECT_EQ(report.kept, 1);
  EXPECT_EQ(report.problems, std::vector<std::string>{IdA + ".run: файл повреждён"});
  EXPECT_TRUE(fs::exists(spool / (IdA + ".run")));
}

}  // namespace
