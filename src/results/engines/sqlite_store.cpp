#include "results/engines/sqlite_store.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

#include "results/engines/sqlite_handle.h"
#include "results/engines/sqlite_part_writer.h"
#include "results/engines/sqlite_read_open.h"
#include "results/engines/sqlite_run_reader.h"
#include "results/engines/sqlite_schema.h"
#include "results/run_fields.h"

namespace results {
namespace {

using sqlite::Connection;
using sqlite::PartReaders;
using sqlite::ReadTransaction;
using sqlite::Statement;
using sqlite::WriteTransaction;

// The schema step that gave runs their change count.
constexpr std::int64_t ChangeCountVersion = 3;

// The write statements, each prepared once per connection and found by its
// name: a key built at run time cannot miss the cache unseen. (A run's
// parts are written by sqlite::PartWriter.)
enum class Write { Header, HeaderAgain, Renumber, Answer, End, Count };
constexpr std::size_t WriteCount = static_cast<std::size_t>(Write::Count);

// The start's columns from the table of a run's fields, and then `more`.
std::string headerInsert(const std::vector<const char*>& more = {}) {
  std::string columns, values;
  for (const RunField& f : runFields()) {
    columns += (columns.empty() ? "" : ", ") + std::string(f.name);
    values += values.empty() ? "?" : ", ?";
  }
  for (const char* column : more) {
    columns += std::string(", ") + column;
    values += ", ?";
  }
  return "INSERT INTO runs (" + columns + ") VALUES (" + values + ")";
}

std::string writeSql(Write w) {
  constexpr const char* Again = " ON CONFLICT DO NOTHING";
  constexpr const char* Answer =
      "INSERT INTO answers (run_id, seq, question, answer, label, elapsed_cs, scored) VALUES (?, ?, ?, ?, ?, ?, ?)";
  switch (w) {
    case Write::Header: return headerInsert();
    case Write::HeaderAgain: return headerInsert() + Again;
    case Write::Renumber: return "UPDATE runs SET changed = (SELECT max(changed) FROM runs) + 1 WHERE run_id = ?";
    case Write::Answer: return Answer;
    case Write::End: return "UPDATE runs SET ended_at = ?, ending = ? WHERE run_id = ? AND ending IS NULL";
    case Write::Count: break;
  }
  return {};
}

// A batch's new runs go in several a statement, as their parts do: whether
// they are there asked for all at once, then the new ones written at once.
constexpr std::size_t RunsPerStatement = 32;
enum class RunsStatement { Present, Insert };

std::string runsSql(RunsStatement kind, std::size_t n) {
  if (kind == RunsStatement::Present) {
    std::string sql = "SELECT run_id FROM runs WHERE run_id IN (?";
    for (std::size_t i = 1; i < n; ++i) sql += ", ?";
    return sql + ")";
  }
  const std::string one = headerInsert({"ended_at", "ending", "changed"});
  const std::size_t values = one.find(" VALUES ") + 8;
  const std::string tuple = one.substr(values);
  std::string sql = one;
  for (std::size_t i = 1; i < n; ++i) sql += ", " + tuple;
  return sql;
}

// A start's field bound as its column keeps it; an empty text is stored as
// NULL where the column may be absent.
struct FieldBinder {
  Statement& st;
  int index;
  const RunField& field;
  void operator()(const std::string& v) const {
    if (field.nullWhenEmpty && v.empty())
      st.bindNull(index);
    else
      st.bind(index, v);
  }
  void operator()(int v) const { st.bind(index, std::int64_t{v}); }
  void operator()(bool v) const { st.bind(index, std::int64_t{v}); }
  void operator()(const Timestamp& v) const { st.bind(index, toIso(v)); }
};

// Triggers off on a connection for a scope (SQLite re-prepares the
// statements made with them), on again however it ends.
class TriggersOff {
 public:
  explicit TriggersOff(Connection& db) : db_(db) { sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
  ~TriggersOff() { sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
  TriggersOff(const TriggersOff&) = delete;
  TriggersOff& operator=(const TriggersOff&) = delete;

 private:
  Connection& db_;
};

// The parents' check off on a connection for a scope: a batch writes each
// run's row (or finds it there) before its parts, so every part has its
// run, and the check cost a fifth of a merge. Set outside a transaction
// (SQLite ignores it inside one).
class ForeignKeysOff {
 public:
  explicit ForeignKeysOff(Connection& db) : db_(db) { db_.exec("PRAGMA foreign_keys = OFF"); }
  ~ForeignKeysOff() { sqlite3_exec(db_.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr); }
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

 private:
  Connection& db_;
};

class SqliteStore final : public Store {
 public:
  SqliteStore(const std::string& path, OpenMode mode) : SqliteStore(path, sqlite::openStoreFile(path, mode), mode) {}

  SqliteStore(const std::string& path, sqlite::OpenedStore opened, OpenMode mode)
      : path_(path), db_(std::move(opened.db)), hasTables_(opened.hasTables), mustStayAs_(opened.mustStayAs) {
    db_.exec("PRAGMA foreign_keys = ON");
    // A reader walks every part of many runs: pages are read in place, not
    // copied, and more of them kept. Not for writing: a writer in the
    // program must never meet SIGBUS from a mapped file cut short.
    if (mode == OpenMode::ReadOnly) {
      db_.exec("PRAGMA mmap_size = 1073741824");
      db_.exec("PRAGMA cache_size = -65536");
    }
    // Each answer is on disk once its transaction ends: a run cut short by
    // a power loss keeps the answers given so far.
    if (mode == OpenMode::ReadWrite) db_.exec("PRAGMA synchronous = FULL");
  }

  void beginRun(const RunHeader& header) override {
    WriteTransaction tx(db_);
    insertHeader(header);
    tx.commit();
  }

  void addAnswer(const std::string& runId, const AnswerRecord& answer) override {
    WriteTransaction tx(db_);
    insertAnswer(runId, answer);
    tx.commit();
  }

  void endRun(const std::string& runId, const RunEnd& end) override {
    WriteTransaction tx(db_);
    Statement& st = cached(Write::End);
    st.bind(1, toIso(end.endedAt)).bind(2, endingName(end.ending)).bind(3, runId);
    st.run();
    if (sqlite3_changes(db_.get()) != 1) throw StoreError("запуск не найден в базе или уже завершён");
    insertEndParts(runId, end);
    tx.commit();
  }

  // Adds whatever of the run is not there yet: a run cut off half-way (its
  // store failed mid-run, and the spool kept it whole) is completed; a whole
  // one is left as it is. Repeats are recognised by the keys.
  bool insertRun(const RunRecord& run) override {
    WriteTransaction tx(db_);
    const bool added = insertWhole(run);
    tx.commit();
    return added;
  }

  // One transaction, one sync, for the lot: a merge of thousands of runs
  // costs their writing, not thousands of syncs.
  // The change count's triggers would number a run again at its start, at
  // each answer and at its end; in a batch each run added is numbered once,
  // whole, which is what a live reader needs. Most runs of a merge are new
  // and whole: one row with its end and its number (the write lock is held,
  // so the numbers go on from the top), and the parts of every such run of
  // the batch written together. (One at a time, the run's start and end
  // keep their own change numbers.)
  std::vector<bool> insertRuns(const std::vector<RunRecord>& runs) override {
    const TriggersOff off(db_);
    const ForeignKeysOff unchecked(db_);
    WriteTransaction tx(db_);
    std::int64_t next = pragmaInteger("SELECT coalesce(max(changed), 0) FROM runs") + 1;
    std::vector<bool> added(runs.size(), false);
    sqlite::PartRows parts;
    for (std::size_t from = 0; from < runs.size();) {
      // A stretch of ended runs: the new ones in one statement.
      std::size_t to = from;
      while (to < runs.size() && runs[to].end && to - from < RunsPerStatement) ++to;
      std::vector<std::size_t> oneByOne;
      if (to == from) {
        oneByOne.push_back(to++);
      } else {
        const std::vector<std::size_t> fresh = newRuns(runs, from, to, oneByOne);
        insertEndedRuns(runs, fresh, next);
        for (const std::size_t i : fresh) {
          added[i] = true;
          parts.addAnswers(runs[i].header.runId, runs[i].answers);
          parts.addEnd(runs[i].header.runId, *runs[i].end);
        }
        next += static_cast<std::int64_t>(fresh.size());
      }
      for (const std::size_t i : oneByOne) {
        // A run held in part: what is gathered goes first, so this one's
        // missing parts are told from those the batch is adding.
        partWriter_.write(std::exchange(parts, {}), false);
        added[i] = insertWhole(runs[i]);
        if (!added[i]) continue;
        Statement& st = cached(Write::Renumber);
        st.bind(1, runs[i].header.runId);
        st.run();
        ++next;
      }
      from = to;
    }
    partWriter_.write(parts, false);
    tx.commit();
    return added;
  }

  // Into an empty store the rows go in first and the indexes are built
  // after them, from sorted keys: kept up to date batch by batch, indexes
  // of keys in no order (a respondent, a login) outgrow any page cache,
  // and each batch rewrites most of their pages. The change count's index
  // stays, for a live reader. Batches are not synced one by one then, and
  // the log is copied into the file every 64 MB rather than every 4: the
  // last commit, synced, holds them all; a kill loses nothing, and a power
  // loss at worst the last batches, which merging again adds. A store that
  // holds runs keeps its indexes and its syncs (a tst may be writing to it)
  // and gets a reader's page cache for its index pages.
  void beginBulkLoad() override {
    db_.exec("PRAGMA cache_size = -65536");
    WriteTransaction tx(db_);
    const bool empty = pragmaInteger("SELECT NOT EXISTS (SELECT 1 FROM runs)") != 0;
    if (empty) {
      for (const sqlite::IndexDefinition& index : sqlite::secondaryIndexes())
        db_.exec(std::string("DROP INDEX IF EXISTS ").append(index.name).c_str());
    }
    tx.commit();
    if (!empty) return;
    db_.exec("PRAGMA synchronous = NORMAL");
    db_.exec("PRAGMA wal_autocheckpoint = 16384");
  }

  // Makes whatever index is missing (this load's, or one a load cut off
  // left out) and commits with a sync, which makes every batch before it
  // durable too; the schema's version is written again so that the commit
  // always has something to sync.
  void endBulkLoad() override {
    db_.exec("PRAGMA synchronous = FULL");
    db_.exec("PRAGMA wal_autocheckpoint = 1000");  // SQLite's default, as the connection had it
    WriteTransaction tx(db_);
    Statement present(db_, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
    for (const sqlite::IndexDefinition& index : sqlite::secondaryIndexes()) {
      present.bind(1, index.name);
      const bool there = present.step();
      present.reset();
      if (!there) db_.exec(index.create);
    }
    db_.exec(("PRAGMA user_version = " + std::to_string(sqlite::latestSchemaVersion())).c_str());
    tx.commit();
  }

  void forEachRun(const RunFilter& filter, const RunVisit& visit, const BadRunVisit& skipped) override {
    if (!hasTables_) return;
    const ReadTransaction tx(db_);
    const int version = schemaVersion();
    Statement rows(db_, "SELECT " + sqlite::runColumns(version) + " FROM runs WHERE " + filterCondition(filter) +
                            " ORDER BY julianday(started_at), run_id");
    bindFilter(rows, filter);
    PartReaders parts(db_);
    while (rows.step()) visitRow(rows, parts, version, visit, skipped);
    requireUnchanged();
  }

  // The change count (schema step 3) finds them: one range of its index,
  // every changed run read once whatever the filter, so the mark moves past
  // the runs the filter leaves out too. The first read is the filter's own
  // query beside the count's top. A store of an older schema (a read-only
  // file no writer has brought up to date) has no count: every match, every
  // time. A store still being made is looked at again each time.
  ChangeMark forEachChangedRun(const RunFilter& filter, ChangeMark since, const RunVisit& visit,
                               const BadRunVisit& skipped) override {
    if (!hasTables_ && !(hasTables_ = sqlite::prepareSchema(db_, OpenMode::ReadOnly))) return {};
    const ReadTransaction tx(db_);
    const int version = schemaVersion();
    if (version < ChangeCountVersion) {
      forEachRun(filter, visit, skipped);
      return {};
    }
    if (since.value == 0) {
      const ChangeMark next{pragmaInteger("SELECT coalesce(max(changed), 0) FROM runs")};
      forEachRun(filter, visit, skipped);
      return next;
    }
    Statement rows(db_, "SELECT " + sqlite::runColumns(version) + ", changed, " + filterCondition(filter) +
                            " FROM runs INDEXED BY runs_by_change WHERE changed > :mark ORDER BY changed");
    bindFilter(rows, filter);
    rows.bindNamed(":mark", since.value);
    PartReaders parts(db_);
    ChangeMark next = since;
    while (rows.step()) {
      next.value = rows.integer(sqlite::runColumnCount());
      if (rows.integer(sqlite::runColumnCount() + 1) != 0) visitRow(rows, parts, version, visit, skipped);
    }
    return next;
  }

  bool hasCompletedRun(const std::string& librarySha256, int testNumber, const std::string& login,
                       const std::optional<std::string>& respondent) override {
    if (!hasTables_) return false;
    std::string sql =
        "SELECT 1 FROM runs WHERE login = ? AND library_sha256 = ? AND test_number = ? "
        "AND ending IN ('end', 'time_limit')";
    // No respondent is stored as NULL, as in forEachRun.
    if (respondent) sql += respondent->empty() ? " AND respondent IS NULL" : " AND respondent = ?";
    sql += " LIMIT 1";
    Statement row(db_, sql);
    row.bind(1, login).bind(2, librarySha256).bind(3, std::int64_t{testNumber});
    if (respondent && !respondent->empty()) row.bind(4, *respondent);
    return row.step();
  }

  // One BEGIN IMMEDIATE: a second copy waits for the first one's start
  // row, then sees it.
  bool beginRunOnce(const RunHeader& header, const OnceRule& rule) override {
    WriteTransaction tx(db_);
    if (attemptTaken(header, rule)) return false;
    insertHeader(header);
    tx.commit();
    return true;
  }

  bool grantRetake(const Retake& retake) override {
    WriteTransaction tx(db_);
    Statement run(db_, "SELECT 1 FROM runs WHERE run_id = ?");
    run.bind(1, retake.runId);
    if (!run.step()) return false;
    Statement st(db_, "INSERT INTO retakes (run_id, granted_at, granted_by) VALUES (?, ?, ?)");
    st.bind(1, retake.runId).bind(2, toIso(retake.grantedAt)).bind(3, retake.grantedBy);
    st.run();
    tx.commit();
    return true;
  }

  std::optional<RunRecord> loadRun(const std::string& runId) override {
    if (!hasTables_) return std::nullopt;
    const ReadTransaction tx(db_);
    const int version = schemaVersion();
    Statement row(db_, "SELECT " + sqlite::runColumns(version) + " FROM runs WHERE run_id = ?");
    row.bind(1, runId);
    if (!row.step()) return std::nullopt;
    PartReaders parts(db_);
    try {
      RunRecord run = sqlite::readRun(row, parts, version);
      requireUnchanged();
      return run;
    } catch (const BadValue& e) {
      throw StoreError(badRunText({runId, e.reason}));
    }
  }

 private:
  static void bindNamed(Statement& st, const char* name, const std::optional<std::string>& value) {
    if (value) st.bindNamed(name, *value);
  }

  static void visitRow(const Statement& rows, PartReaders& parts, int version, const RunVisit& visit,
                       const BadRunVisit& skipped) {
    std::optional<RunRecord> run;
    try {
      run = sqlite::readRun(rows, parts, version);
    } catch (const BadValue& e) {
      skipped({rows.text(0), e.reason});
      return;
    }
    visit(*run);
  }

  // The filter as one SQL condition over runs, its values named parameters.
  static std::string filterCondition(const RunFilter& filter) {
    std::string sql = "(1";
    if (filter.testTitle) sql += " AND test_title = :title";
    // No respondent is stored as NULL: an empty name asks for those runs.
    if (filter.respondent) sql += filter.respondent->empty() ? " AND respondent IS NULL" : " AND respondent = :respondent";
    if (filter.login) sql += " AND login = :login";
    if (filter.since) sql += " AND julianday(started_at) >= julianday(:since)";
    if (filter.until) sql += " AND julianday(started_at) < julianday(:until)";
    if (filter.incompleteOnly) sql += " AND ending IS NULL";
    return sql + ")";
  }

  static void bindFilter(Statement& st, const RunFilter& filter) {
    bindNamed(st, ":title", filter.testTitle);
    if (filter.respondent && !filter.respondent->empty()) bindNamed(st, ":respondent", filter.respondent);
    bindNamed(st, ":login", filter.login);
    if (filter.since) bindNamed(st, ":since", toIso(*filter.since));
    if (filter.until) bindNamed(st, ":until", toIso(*filter.until));
  }

  std::int64_t pragmaInteger(const char* sql) {
    Statement st(db_, sql);
    return st.step() ? st.integer(0) : 0;
  }

  // Read in each read's transaction: a writer may bring the store up to
  // date while it is open to read.
  int schemaVersion() { return static_cast<int>(pragmaInteger("PRAGMA user_version")); }

  // Adds what of the run is missing, inside the caller's transaction; true
  // when anything was.
  bool insertWhole(const RunRecord& run) {
    const sqlite3_int64 before = sqlite3_total_changes64(db_.get());
    insertHeader(run.header, true);
    sqlite::PartRows answers;
    answers.addAnswers(run.header.runId, run.answers);
    partWriter_.write(answers, true);
    if (run.end) {
      Statement& st = cached(Write::End);
      st.bind(1, toIso(run.end->endedAt)).bind(2, endingName(run.end->ending)).bind(3, run.header.runId);
      st.run();
      if (sqlite3_changes(db_.get()) == 1) insertEndParts(run.header.runId, *run.end);
    }
    return sqlite3_total_changes64(db_.get()) != before;
  }

  // OnceRule, as one query; the age of an unfinished run is counted from
  // its last event, its start plus its latest answer's time.
  bool attemptTaken(const RunHeader& h, const OnceRule& rule) {
    std::string sql =
        "SELECT 1 FROM runs r WHERE r.login = :login AND r.library_sha256 = :sha AND r.test_number = :number "
        "AND (r.ending IN ('end', 'time_limit') OR (r.ending IS NULL AND "
        "(julianday(:now) - julianday(r.started_at)) * 8640000.0 - "
        "coalesce((SELECT max(a.elapsed_cs) FROM answers a WHERE a.run_id = r.run_id), 0) < :window)) "
        "AND NOT EXISTS (SELECT 1 FROM retakes k JOIN runs g ON g.run_id = k.run_id "
        "WHERE g.login = r.login AND g.library_sha256 = r.library_sha256 AND g.test_number = r.test_number "
        "AND g.respondent IS r.respondent AND julianday(k.granted_at) > julianday(r.started_at))";
    // No respondent is stored as NULL, as in forEachRun.
    if (rule.sameRespondent) sql += " AND r.respondent IS :respondent";
    sql += " LIMIT 1";
    Statement row(db_, sql);
    row.bindNamed(":login", h.login).bindNamed(":sha", h.librarySha256).bindNamed(":now", toIso(h.startedAt));
    row.bindNamed(":number", std::int64_t{h.testNumber}).bindNamed(":window", rule.unfinishedCountsCs);
    if (rule.sameRespondent) {
      if (h.respondent.empty())
        row.bindNamedNull(":respondent");
      else
        row.bindNamed(":respondent", h.respondent);
    }
    return row.step();
  }

  // Of runs[from, to), those the store does not hold (each id once, the
  // first time); the others go to `others`. Inside the batch's
  // transaction, whose write lock keeps the answer true.
  std::vector<std::size_t> newRuns(const std::vector<RunRecord>& runs, std::size_t from, std::size_t to,
                                   std::vector<std::size_t>& others) {
    Statement& st = cachedRuns(RunsStatement::Present, to - from);
    for (std::size_t i = from; i < to; ++i) st.bindKept(static_cast<int>(i - from) + 1, runs[i].header.runId);
    std::set<std::string, std::less<>> seen;
    while (st.step()) seen.insert(st.text(0));
    st.reset();
    std::vector<std::size_t> fresh;
    for (std::size_t i = from; i < to; ++i) {
      if (seen.insert(runs[i].header.runId).second)
        fresh.push_back(i);
      else
        others.push_back(i);
    }
    return fresh;
  }

  // The runs named, whole with their ends, numbered from `first` on.
  void insertEndedRuns(const std::vector<RunRecord>& runs, const std::vector<std::size_t>& which, std::int64_t first) {
    if (which.empty()) return;
    Statement& st = cachedRuns(RunsStatement::Insert, which.size());
    int at = 0;
    for (const std::size_t i : which) {
      const RunRecord& run = runs[i];
      at = bindHeader(st, run.header, at);
      st.bind(at + 1, toIso(run.end->endedAt)).bind(at + 2, endingName(run.end->ending)).bind(at + 3, first++);
      at += 3;
    }
    st.run();
  }

  void insertHeader(const RunHeader& h, bool again = false) {
    Statement& st = cached(again ? Write::HeaderAgain : Write::Header);
    bindHeader(st, h);
    st.run();
  }

  // The start's fields as parameters after `index`, in the table's order;
  // returns the last one's.
  static int bindHeader(Statement& st, const RunHeader& h, int index = 0) {
    for (const RunField& f : runFields()) visitField(h, f, FieldBinder{st, ++index, f});
    return index;
  }

  void insertAnswer(const std::string& runId, const AnswerRecord& a) {
    Statement& st = cached(Write::Answer);
    st.bind(1, runId).bind(2, std::int64_t{a.seq}).bind(3, std::int64_t{a.question});
    st.bind(4, std::int64_t{a.answer}).bind(5, a.label).bind(6, a.elapsedCs).bind(7, std::int64_t{a.scored});
    st.run();
  }

  void insertEndParts(const std::string& runId, const RunEnd& end) {
    sqlite::PartRows parts;
    parts.addEnd(runId, end);
    partWriter_.write(parts, false);
  }

  // A write statement, prepared once per connection (a merge writes
  // thousands of runs) and reset after each use. Reading statements are not
  // kept: a visit may load a run while its query is still stepping.
  Statement& cached(Write w) {
    auto& slot = writes_.at(static_cast<std::size_t>(w));
    if (!slot) slot = std::make_unique<Statement>(db_, writeSql(w));
    return *slot;
  }

  // The batch's statements over n runs at once, each prepared once.
  Statement& cachedRuns(RunsStatement kind, std::size_t n) {
    auto& slot = runsStatements_[{kind, n}];
    if (!slot) slot = std::make_unique<Statement>(db_, runsSql(kind, n));
    return *slot;
  }

  // The store read as immutable must not change while it is read.
  void requireUnchanged() const {
    if (mustStayAs_) sqlite::requireUnchanged(path_, *mustStayAs_);
  }

  std::string path_;
  Connection db_;
  bool hasTables_ = true;
  std::optional<sqlite::FileState> mustStayAs_;
  std::array<std::unique_ptr<Statement>, WriteCount> writes_;
  std::map<std::pair<RunsStatement, std::size_t>, std::unique_ptr<Statement>> runsStatements_;
  sqlite::PartWriter partWriter_{db_};
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, OpenMode mode) {
  return std::make_unique<SqliteStore>(path, mode);
}

}  // namespace results
