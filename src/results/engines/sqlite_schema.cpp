#include "results/engines/sqlite_schema.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "results/engines/sqlite_store.h"

namespace results::sqlite {
namespace {

// Step N takes a store from version N-1 to N. Steps are never edited once
// released: a change of schema is a new step at the end. Tables are keyed
// by the run's id and clustered on their keys (WITHOUT ROWID), so a run's
// parts lie together and are read in one seek.
const std::vector<const char*>& migrationSteps() {
  static const std::vector<const char*> steps = {
      // 1: the first schema.
      R"sql(
CREATE TABLE runs (
  run_id TEXT PRIMARY KEY NOT NULL CHECK (length(run_id) = 36),
  started_at TEXT NOT NULL,
  ended_at TEXT,
  ending TEXT CHECK (ending IN ('end', 'time_limit', 'interrupted')),
  respondent TEXT,
  login TEXT NOT NULL,
  host TEXT NOT NULL,
  terminal TEXT,
  program_version TEXT NOT NULL,
  library_path TEXT NOT NULL,
  library_sha256 TEXT NOT NULL,
  test_number INTEGER NOT NULL,
  test_title TEXT NOT NULL,
  randomised INTEGER NOT NULL CHECK (randomised IN (0, 1)),
  random_count INTEGER NOT NULL,
  time_limit_s INTEGER NOT NULL,
  CHECK ((ended_at IS NULL) = (ending IS NULL))
) STRICT, WITHOUT ROWID;
CREATE TABLE answers (
  run_id TEXT NOT NULL REFERENCES runs (run_id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  question INTEGER NOT NULL,
  answer INTEGER NOT NULL,
  label TEXT NOT NULL,
  elapsed_cs INTEGER NOT NULL,
  scored INTEGER NOT NULL CHECK (scored IN (0, 1)),
  PRIMARY KEY (run_id, seq)
) STRICT, WITHOUT ROWID;
CREATE TABLE totals (
  run_id TEXT NOT NULL REFERENCES runs (run_id) ON DELETE CASCADE,
  scale INTEGER NOT NULL CHECK (scale BETWEEN 1 AND 5),
  name TEXT NOT NULL,
  total INTEGER NOT NULL,
  PRIMARY KEY (run_id, scale)
) STRICT, WITHOUT ROWID;
CREATE TABLE ranges (
  run_id TEXT NOT NULL REFERENCES runs (run_id) ON DELETE CASCADE,
  scale INTEGER NOT NULL CHECK (scale BETWEEN 1 AND 5),
  "range" INTEGER NOT NULL,
  low INTEGER NOT NULL,
  high INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (run_id, scale, "range")
) STRICT, WITHOUT ROWID;
CREATE TABLE result_lines (
  run_id TEXT NOT NULL REFERENCES runs (run_id) ON DELETE CASCADE,
  line INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (run_id, line)
) STRICT, WITHOUT ROWID;
-- Times are compared as instants, whatever offset each was written with.
CREATE INDEX runs_by_start ON runs (julianday(started_at));
CREATE INDEX runs_by_test ON runs (test_title);
CREATE INDEX runs_by_respondent ON runs (respondent);
CREATE INDEX runs_by_login ON runs (login);
-- Runs that never ended, for list --incomplete.
CREATE INDEX runs_incomplete ON runs (julianday(started_at)) WHERE ending IS NULL;
CREATE VIEW run_summary AS
SELECT r.*,
  (SELECT total FROM totals t WHERE t.run_id = r.run_id AND t.scale = 1) AS total_1,
  (SELECT total FROM totals t WHERE t.run_id = r.run_id AND t.scale = 2) AS total_2,
  (SELECT total FROM totals t WHERE t.run_id = r.run_id AND t.scale = 3) AS total_3,
  (SELECT total FROM totals t WHERE t.run_id = r.run_id AND t.scale = 4) AS total_4,
  (SELECT total FROM totals t WHERE t.run_id = r.run_id AND t.scale = 5) AS total_5
FROM runs r;
)sql",
      // 2: --once as one step, and the teacher's retakes. A retake names a
      // run; it frees that run's test for its login and respondent up to
      // its moment. Runs are never deleted for it.
      R"sql(
CREATE TABLE retakes (
  run_id TEXT NOT NULL REFERENCES runs (run_id),
  granted_at TEXT NOT NULL,
  granted_by TEXT NOT NULL,
  PRIMARY KEY (run_id, granted_at)
) STRICT, WITHOUT ROWID;
CREATE INDEX runs_by_attempt ON runs (login, library_sha256, test_number);
)sql",
      // 3: a change count for readers that follow a store live (tstres
      // watch): each start, answer and end gives its run the next number,
      // so the runs changed since a reader last looked are one index range.
      // Writers are serialised (BEGIN IMMEDIATE), so the numbers grow in
      // the order the changes are committed.
      R"sql(
ALTER TABLE runs ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX runs_by_change ON runs (changed);
CREATE TRIGGER runs_changed_at_start AFTER INSERT ON runs BEGIN
  UPDATE runs SET changed = (SELECT max(changed) FROM runs) + 1 WHERE run_id = NEW.run_id;
END;
CREATE TRIGGER runs_changed_at_answer AFTER INSERT ON answers BEGIN
  UPDATE runs SET changed = (SELECT max(changed) FROM runs) + 1 WHERE run_id = NEW.run_id;
END;
CREATE TRIGGER runs_changed_at_end AFTER UPDATE OF ending ON runs BEGIN
  UPDATE runs SET changed = (SELECT max(changed) FROM runs) + 1 WHERE run_id = NEW.run_id;
END;
)sql",
      // 4: who recorded a run, as a server stamped it (docs/server.md): kept
      // when a server's runs are merged into a file; the file itself has no
      // identity to vouch for, so a run recorded into it directly has none.
      R"sql(
ALTER TABLE runs ADD COLUMN recorded_by TEXT;
)sql",
  };
  return steps;
}

struct StoreMarks {
  int applicationId = 0;
  int version = 0;
  int objects = 0;  // tables, indexes and views of any kind
};

int pragmaInt(Connection& db, const char* sql) {
  Statement st(db, sql);
  return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

// The three marks from one view of the file: read one by one, a copy that
// made the tables in between would be seen half done (tables but no
// application id yet) and the store refused as foreign.
StoreMarks readMarks(Connection& db) {
  const ReadTransaction view(db);
  return {pragmaInt(db, "PRAGMA application_id"), pragmaInt(db, "PRAGMA user_version"),
          pragmaInt(db, "SELECT count(*) FROM sqlite_master")};
}

// Refuses what this program must not touch; nothing has been written yet.
void refuseForeign(const StoreMarks& marks) {
  const bool empty = marks.objects == 0 && marks.version == 0;
  if (!empty && marks.applicationId != ApplicationId)
    throw StoreError("файл не является базой результатов");
  if (marks.version > latestSchemaVersion())
    throw StoreError("база более новой версии (схема " + std::to_string(marks.version) + ")");
}

// Copies opening a new store at once each read its header and then want the
// lock the switch to WAL needs: SQLite answers SQLITE_BUSY at once rather
// than wait (that would be a deadlock), with no busy handler. The switch is
// tried again, as the busy timeout would wait for a lock.
void switchToWal(Connection& db) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SqliteBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) {
      check(rc, db.get());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A store of this program's marks whose tables are gone or are something
// else (views, in a file made by hand) would fail every read with SQLite's
// own words: it is named as not a store, with what is missing.
void requireTables(Connection& db) {
  static const char* const tables[] = {"runs", "answers", "totals", "ranges", "result_lines"};
  Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  for (const char* name : tables) {
    st.bind(1, name);
    const bool found = st.step();
    st.reset();
    if (!found) throw StoreError(std::string("файл не является базой результатов: нет таблицы ") + name);
  }
}

void migrate(Connection& db) {
  WriteTransaction tx(db);
  // Another copy may have brought it up to date while this one waited.
  const StoreMarks marks = readMarks(db);
  refuseForeign(marks);
  const auto& steps = migrationSteps();
  for (int v = marks.version; v < latestSchemaVersion(); ++v) db.exec(steps[static_cast<std::size_t>(v)]);
  if (marks.version != latestSchemaVersion()) {
    db.exec(("PRAGMA user_version = " + std::to_string(latestSchemaVersion())).c_str());
    db.exec(("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
  }
  tx.commit();
}

}  // namespace

const std::vector<IndexDefinition>& secondaryIndexes() {
  static const std::vector<IndexDefinition> indexes = {
      {"runs_by_start", "CREATE INDEX runs_by_start ON runs (julianday(started_at))"},
      {"runs_by_test", "CREATE INDEX runs_by_test ON runs (test_title)"},
      {"runs_by_respondent", "CREATE INDEX runs_by_respondent ON runs (respondent)"},
      {"runs_by_login", "CREATE INDEX runs_by_login ON runs (login)"},
      {"runs_incomplete", "CREATE INDEX runs_incomplete ON runs (julianday(started_at)) WHERE ending IS NULL"},
      {"runs_by_attempt", "CREATE INDEX runs_by_attempt ON runs (login, library_sha256, test_number)"},
  };
  return indexes;
}

int latestSchemaVersion() { return static_cast<int>(migrationSteps().size()); }

bool prepareSchema(Connection& db, OpenMode mode) {
  const StoreMarks marks = readMarks(db);
  refuseForeign(marks);
  if (mode == OpenMode::ReadOnly) {
    // A store being made by its first writer (an empty file, or WAL set and
    // no table yet) holds no runs yet; it is not a foreign file.
    if (marks.objects == 0 && marks.version == 0) return false;
    // An older store is read as it is (a read-only file cannot be brought
    // up to date); what it lacks, the reading does without.
    if (marks.version == 0) throw StoreError("файл не является базой результатов");
    requireTables(db);
    return true;
  }
  if (sqlite3_db_readonly(db.get(), "main") == 1) throw StoreError("база доступна только для чтения");
  // Before the first table, so that a new store is in WAL from the start;
  // a no-op on a store already in WAL.
  switchToWal(db);
  if (marks.version != latestSchemaVersion() || marks.applicationId != ApplicationId) migrate(db);
  requireTables(db);
  return true;
}

}  // namespace results::sqlite
