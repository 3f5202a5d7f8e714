// The SQLite engine on a real file: what goes in comes back, by the three
// moments of a run or whole, and queries return the runs they name.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "results/store.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
using results::OpenMode;
using results::RunRecord;

// The ids are gathered in the order of the visits, so comparing the result checks the sorting as
// well as the selection.
std::vector<std::string> idsOf(results::Store& store, const results::RunFilter& filter) {
  std::vector<std::string> ids;
  store.forEachRun(filter, [&](const RunRecord& r) { ids.push_back(r.header.runId); });
  return ids;
}

// The three ids rise in text order, which a query sorted by run_id relies on for its expected
// result.
const std::string IdA = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdB = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";
const std::string IdC = "2c6e3f5a-8d4b-4c0a-9e3f-4a5b6c7d8e9f";

TEST(SqliteStore, ARunRecordedMomentByMomentReadsBackWhole) {
  StoreDir s;
  const RunRecord run = sampleRun(IdA);
  {
    // The inner scope closes the writing store before the reader opens, so what is read below
    // comes from the file and not from anything the writer still held.
    auto store = results::openStore(s.db, OpenMode::ReadWrite);
    store->beginRun(run.header);
    EXPECT_EQ(store->loadRun(IdA), begunRun(IdA)) << "a begun run has no end";
    for (const auto& a : run.answers) store->addAnswer(IdA, a);
    store->endRun(IdA, *run.end);
  }
  auto reader = results::openStore(s.db, OpenMode::ReadOnly);
  EXPECT_EQ(reader->loadRun(IdA), run);
  // Asking for an unknown run gives an empty optional and does not throw.
  EXPECT_FALSE(reader->loadRun(IdB));
  // The columns as a spreadsheet user or SQL reader meets them.
  EXPECT_EQ(sqlValue(s.db, "SELECT ending || ' ' || ended_at FROM runs"), "time_limit 2026-12-25T09:16:45.27+03:00");
  // The view turns the rows of totals into columns: the sample's scales 1, 2 and 5 hold 12, -3 and
  // 2.
  EXPECT_EQ(sqlValue(s.db, "SELECT total_1 || ',' || total_2 || ',' || total_5 FROM run_summary"), "12,-3,2");
  EXPECT_EQ(sqlValue(s.db, "SELECT group_concat(scored) FROM answers"), "1,1,0");
  // SQLite records WAL mode in the database file itself, so another connection sees it after the
  // store was closed.
  EXPECT_EQ(sqlValue(s.db, "SELECT journal_mode FROM pragma_journal_mode"), "wal");
}

TEST(SqliteStore, AnEmptyRespondentAndTerminalAreStoredAsAbsent) {
  StoreDir s;
  RunRecord run = begunRun(IdA);
  run.header.respondent.clear();
  run.header.terminal.clear();
  results::openStore(s.db, OpenMode::ReadWrite)->beginRun(run.header);
  // An empty string would pass through coalesce unchanged, so the word null appears twice only if
  // both columns are NULL. Each column needs its own coalesce, because joining anything to NULL in
  // SQL gives NULL.
  EXPECT_EQ(sqlValue(s.db, "SELECT coalesce(respondent, 'null') || coalesce(terminal, 'null') FROM runs"),
            "nullnull");
  // On reading, the NULLs become empty strings again, which makes the loaded run equal to the one
  // written.
  EXPECT_EQ(results::openStore(s.db, OpenMode::ReadOnly)->loadRun(IdA), run);
}

// Who recorded a run is kept as given (a server's word, carried by a
// merge); a store of the schema before that column is read as it is, with
// no one named, and is brought up to date by its next writer.
TEST(SqliteStore, WhoRecordedARunIsKeptAndAStoreWithoutTheColumnStillReads) {
  StoreDir s;
  results::openStore(s.db, OpenMode::ReadWrite)->insertRun(recordedBy(sampleRun(IdA), "anna"));
  EXPECT_EQ(results::openStore(s.db, OpenMode::ReadOnly)->loadRun(IdA), recordedBy(sampleRun(IdA), "anna"));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(s.db.c_str(), &db), SQLITE_OK);
    // The older store is made by hand from a current one. The column and the version number change
    // together, so that the file's stated version agrees with its shape.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE runs DROP COLUMN recorded_by; PRAGMA user_version = 3", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Opening for reading must cope with the missing column. This reader also stays open while the
  // writer below brings the schema up to date.
  const auto older = results::openStore(s.db, OpenMode::ReadOnly);
  EXPECT_EQ(older->loadRun(IdA), sampleRun(IdA));
  int visits = 0;
  // The counter rises only for a record equal to the sample, so 1 means the run was visited and
  // also read correctly without the column.
  older->forEachRun({}, [&](const RunRecord& r) { visits += r == sampleRun(IdA); });
  EXPECT_EQ(visits, 1);
  results::openStore(s.db, OpenMode::ReadWrite)->insertRun(recordedBy(sampleRun(IdB), "petr"));
  EXPECT_EQ(sqlValue(s.db, "PRAGMA user_version"), "4");
  // The upgrade adds the column back but not its lost content: IdA now has NULL where anna stood,
  // and IdB, written afterwards, has petr. The inner query fixes the order before the names are
  // joined.
  EXPECT_EQ(sqlValue(s.db, "SELECT group_concat(who, ' ') FROM (SELECT coalesce(recorded_by, 'null') AS who FROM runs "
                           "ORDER BY run_id)"),
            "null petr");
}

TEST(SqliteStore, EndingARunTwiceOrAnUnknownRunFailsAndChangesNothing) {
  StoreDir s;
  auto store = results::openStore(s.db, OpenMode::ReadWrite);
  const RunRecord run = sampleRun(IdA);
  store->beginRun(run.header);
  results::RunEnd broken = *run.end;
  // Repeating the first total makes the end fail after some of it may have been written. The
  // correct end can succeed afterwards only if the failed one was undone in full, both its totals
  // and the run's ending.
  broken.totals.push_back(broken.totals.front());
  EXPECT_THROW(store->endRun(IdA, broken), results::StoreError);
  EXPECT_EQ(store->loadRun(IdA), begunRun(IdA)) << "an end that fails part-way leaves nothing";
  store->endRun(IdA, *run.end);
  EXPECT_THROW(store->endRun(IdA, *run.end), results::StoreError);
  EXPECT_THROW(store->endRun(IdB, *run.end), results::StoreError);
  EXPECT_THROW(store->addAnswer(IdB, run.answers[0]), results::StoreError) << "foreign keys are on";
  EXPECT_THROW(store->beginRun(run.header), results::StoreError);
  RunRecord expected = run;
  // No answer was accepted in this test, so the expected run has its header and end but an empty
  // list of answers.
  expected.answers.clear();
  EXPECT_EQ(store->loadRun(IdA), expected);
  // The sample has five totals. More rows here would be leftovers of the broken end or of the
  // refused second one.
  EXPECT_EQ(sqlValue(s.db, "SELECT count(*) FROM totals"), "5");
}

TEST(SqliteStore, InsertingAWholeRunIsIdempotentByRunIdAndCompletesAPartOne) {
  StoreDir s;
  auto store = results::openStore(s.db, OpenMode::ReadWrite);
  RunRecord unfinished = begunRun(IdB);
  unfinished.answers = sampleRun(IdB).answers;
  // True means the store changed, either by a new run or by completing a part one. False means the
  // run was already there whole.
  EXPECT_TRUE(store->insertRun(sampleRun(IdA)));
  EXPECT_TRUE(store->insertRun(unfinished));
  EXPECT_FALSE(store->insertRun(sampleRun(IdA)));
  // A run cut off half-way (as the spool delivers it) is completed; what
  // was there already is left as it is.
  RunRecord changed = sampleRun(IdB);
  // The altered name shows which side wins when a run is completed: the stored header stays and
  // the missing end is added, so IdB later equals the unaltered sample.
  changed.header.respondent = "Другой";
  EXPECT_TRUE(store->insertRun(changed)) << "the unfinished run gets its end";
  EXPECT_FALSE(store->insertRun(changed));
  EXPECT_EQ(store->loadRun(IdA), sampleRun(IdA));
  EXPECT_EQ(store->loadRun(IdB), sampleRun(IdB));
  // Two runs with three answers each. Completing IdB brought the same three answers again, and
  // they must not be added twice.
  EXPECT_EQ(sqlValue(s.db, "SELECT count(*) || '/' || (SELECT count(*) FROM answers) FROM runs"), "2/6");
}

TEST(SqliteStore, FiltersSelectRunsOldestFirstComparingInstants) {
  StoreDir s;
  auto store = results::openStore(s.db, OpenMode::ReadWrite);
  // B starts first though its local clock reads later (another offset).
  RunRecord a = sampleRun(IdA, 179817870000);
  RunRecord b = sampleRun(IdB, 179817860000);
  // B starts 10000 hundredths, or 100 seconds, before A. Its offset is +10 hours against A's +3,
  // so sorting by the written local time would put it almost seven hours after A.
  b.header.startedAt.utcOffsetMinutes = 600;
  b.header.respondent = "Петров";
  b.header.login = "petrov";
  RunRecord c = begunRun(IdC, 179817880000);
  c.header.testTitle = "Другой тест";
  c.header.respondent.clear();
  // The runs go in as A, B, C while the unfiltered query expects B, A, C, so returning them in the
  // order of insertion would fail.
  for (const RunRecord* r : {&a, &b, &c}) store->insertRun(*r);

  using results::RunFilter;
  using results::Timestamp;
  struct Case {
    const char* what;
    // The lambdas below capture nothing, which lets them become plain function pointers. That is
    // why run A is handed in as an argument.
    void (*set)(RunFilter&, const RunRecord& a);
    std::vector<std::string> ids;
  };
  // The since and until cases both use A's exact instant: since keeps A and until drops it,
  // whatever offset the bound is written with. An empty respondent selects the run stored without
  // one, whereas a respondent left unset does not filter at all.
  const Case cases[] = {
      {"all", [](RunFilter&, const RunRecord&) {}, {IdB, IdA, IdC}},
      {"test", [](RunFilter& f, const RunRecord& r) { f.testTitle = r.header.testTitle; }, {IdB, IdA}},
      {"respondent", [](RunFilter& f, const RunRecord&) { f.respondent = "Петров"; }, {IdB}},
      {"login", [](RunFilter& f, const RunRecord&) { f.login = "ivanova"; }, {IdA, IdC}},
      {"since is inclusive", [](RunFilter& f, const RunRecord&) { f.since = Timestamp{179817870000, -60}; },
       {IdA, IdC}},
      {"until is exclusive", [](RunFilter& f, const RunRecord&) { f.until = Timestamp{179817870000, 0}; }, {IdB}},
      {"incomplete", [](RunFilter& f, const RunRecord&) { f.incompleteOnly = true; }, {IdC}},
      {"all at once",
       [](RunFilter& f, const RunRecord& r) {
         // The conditions must all hold: the title rules out C, the login rules out B, and a since
         // at the epoch rules out nothing, which leaves A.
         f.testTitle = r.header.testTitle;
         f.login = "ivanova";
         f.since = Timestamp{0, 0};
       },
       {IdA}},
      {"nothing", [](RunFilter& f, const RunRecord&) { f.respondent = "Никто"; }, {}},
      {"no respondent given", [](RunFilter& f, const RunRecord&) { f.respondent = ""; }, {IdC}},
  };
  for (const Case& c2 : cases) {
    // Each case starts from a new filter, so no condition carries over from the case before.
    RunFilter filter;
    c2.set(filter, a);
    EXPECT_EQ(idsOf(*store, filter), c2.ids) << c2.what;
  }
}

TEST(SqliteStore, ARunCanBeLoadedWhileRunsAreVisited) {
  StoreDir s;
  auto store = results::openStore(s.db, OpenMode::ReadWrite);
  store->insertRun(sampleRun(IdA));
  store->insertRun(begunRun(IdB));
  std::vector<RunRecord> loaded;
  // The load runs inside the visit, on the same store, so it must not disturb the query that is
  // still stepping through the runs. Both runs coming back complete shows that the visit went on
  // after the first load.
  store->forEachRun({}, [&](const RunRecord& r) { loaded.push_back(*store->loadRun(r.header.runId)); });
  EXPECT_EQ(loaded, (std::vector<RunRecord>{sampleRun(IdA), begunRun(IdB)}));
}

TEST(SqliteStore, ListFiltersUseAnIndex) {
  StoreDir s;
  // Opening for writing creates the schema with its indexes. The store is closed at the end of the
  // statement, and the plans are then asked of an empty database.
  results::openStore(s.db, OpenMode::ReadWrite);
  // The last condition is an expression and not a bare column. SQLite can use an index for it only
  // if the index was made on that same expression, so a change to how the query writes it could
  // turn the search into a full scan.
  for (const char* where : {"test_title = 'x'", "respondent = 'x'", "login = 'x'",
                            "julianday(started_at) >= julianday('2026-01-01T00:00:00Z')"}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(s.db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("EXPLAIN QUERY PLAN SELECT * FROM runs WHERE ") + where;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
    // Column 3 of a query plan row is its readable detail. Selecting every column keeps the
    // expected wording at USING INDEX, since an index that covered the whole query would be
    // reported as USING COVERING INDEX.
    std::string details;
    while (sqlite3_step(st) == SQLITE_ROW) details += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    // The statement is finalized before the connection closes, because close_v2 would otherwise
    // keep the connection alive until its last statement is gone.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    EXPECT_NE(details.find("USING INDEX"), std::string::npos) << where << ": " << details;
  }
}

}  // namespace

// A merge's batch: one transaction; a run there whole is left, one there in
// part completed, a new one added whole, each numbered once for a live
// reader; and the store's triggers number the next write as before.
TEST(SqliteStoreBatch, RunsInsertedInOneBatchLandWholeEachNumberedOnce) {
  StoreDir d;
  const auto store = results::openStore(d.db, OpenMode::ReadWrite);
  const RunRecord whole = sampleRun("00000000-0000-4000-8000-000000000001", 179817870327);
  const RunRecord part = sampleRun("00000000-0000-4000-8000-000000000002", 179817870427);
  const RunRecord fresh = sampleRun("00000000-0000-4000-8000-000000000003", 179817870527);
  ASSERT_TRUE(store->insertRun(whole));
  // Only the header of this run is stored, so the batch has to add its answers and its end.
  store->beginRun(part.header);
  // The highest number given so far is read before the batch, so the expectations below are
  // relative and do not depend on how many numbers the setup used.
  const std::string before = sqlValue(d.db, "SELECT max(changed) FROM runs");

  EXPECT_EQ(store->insertRuns({whole, part, fresh}), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(store->loadRun(part.header.runId), part);
  EXPECT_EQ(store->loadRun(fresh.header.runId), fresh);
  const int last = std::stoi(before);
  // If the highest number before was 5, the completed run and the new one must carry 6 and 7.
  // Numbering each inserted row would leave gaps. The run that was already whole is left out, as
  // the batch does not renumber it.
  EXPECT_EQ(sqlValue(d.db, "SELECT group_concat(changed, ' ') FROM (SELECT changed FROM runs WHERE run_id != '" +
                               whole.header.runId + "' ORDER BY changed)"),
            std::to_string(last + 1) + " " + std::to_string(last + 2));
  EXPECT_EQ(store->insertRuns({whole, part, fresh}), (std::vector<bool>{false, false, false}));

  // The next number is the third after the old maximum, so the repeated batch used none, and
  // ordinary writes count on from where the first batch stopped.
  store->beginRun(begunRun("00000000-0000-4000-8000-000000000004").header);
  EXPECT_EQ(sqlValue(d.db, "SELECT changed FROM runs WHERE run_id = '00000000-0000-4000-8000-000000000004'"),
            std::to_string(last + 3));
}

// A run's parts go several rows a statement: runs with more of them than one
// statement carries land whole, by a batch, whole one at a time, and by
// their end; the same run twice in a batch is added once.
TEST(SqliteStoreBatch, RunsWithManyPartsLandWholeByEveryPath) {
  StoreDir d;
  const auto store = results::openStore(d.db, OpenMode::ReadWrite);
  std::vector<RunRecord> runs;
  for (const int parts : {0, 1, 64, 65, 130}) {
    // Nine zeros and a three-digit number fill the last twelve digits of the id. Adding 100 keeps
    // the number at three digits: 0 parts gives 100, 65 gives 165 and 130 gives 230.
    RunRecord r = sampleRun("00000000-0000-4000-8000-" + std::string(9, '0') + std::to_string(100 + parts));
    r.answers.clear();
    // The end itself stays, with the sample's totals and ranges. The case of 0 parts is therefore
    // a finished run without answers or result lines, not an unfinished one.
    r.end->resultLines.clear();
    for (int i = 1; i <= parts; ++i) {
      // The number, text and time differ from one answer to the next, so rows that were lost,
      // repeated or put in another order would show in the comparison.
      r.answers.push_back({i, i, 1, "Ответ " + std::to_string(i), i * 10, i % 2 == 0});
      r.end->resultLines.push_back("Строка " + std::to_string(i));
    }
    runs.push_back(r);
  }
  std::vector<RunRecord> twice = runs;
  // The repeated run is the one with 65 parts. Its first copy lands in the same batch, so the
  // second must be recognised before anything was committed, and its result is the false at the
  // end.
  twice.push_back(runs[3]);
  EXPECT_EQ(store->insertRuns(twice), (std::vector<bool>{true, true, true, true, true, false}));
  for (const RunRecord& r : runs) EXPECT_EQ(store->loadRun(r.header.runId), r);

  // The longest run, of 130 parts, is reused under new ids, since its own id is already stored and
  // inserting it again would add nothing.
  RunRecord alone = runs.back();
  alone.header.runId = IdA;
  ASSERT_TRUE(store->insertRun(alone));
  EXPECT_EQ(store->loadRun(IdA), alone);
  RunRecord ended = runs.back();
  ended.header.runId = IdB;
  store->beginRun(ended.header);
  // Here the answers arrive one at a time, so it is endRun that has to write the 130 result lines
  // together.
  for (const auto& a : ended.answers) store->addAnswer(IdB, a);
  store->endRun(IdB, *ended.end);
  EXPECT_EQ(store->loadRun(IdB), ended);
}

// The batch sets the parents' check aside for itself only: afterwards an
// answer to no run is refused again.
TEST(SqliteStoreBatch, AnAnswerToNoRunIsRefusedAfterABatch) {
  StoreDir d;
  const auto store = results::openStore(d.db, OpenMode::ReadWrite);
  store->insertRuns({sampleRun(IdA)});
  // The same store object is used after the batch, because SQLite enforces foreign keys per
  // connection and a new connection would not show whether the check was turned back on.
  EXPECT_THROW(store->addAnswer(IdC, sampleRun(IdC).answers[0]), results::StoreError);
  EXPECT_EQ(sqlValue(d.db, "SELECT count(*) FROM answers WHERE run_id = '" + IdC + "'"), "0");
}
