#include "results/engines/pg_store.h"

#include "results/engines/pg_connection.h"
#include "results/engines/pg_run_reader.h"
#include "results/run_fields.h"

namespace results {
namespace {

using pg::Connection;
using pg::Param;
using pg::Params;
using pg::Result;
using pg::Transaction;

std::string num(std::int64_t v) { return std::to_string(v); }

// Repeated inserts of a run (a spool sent again, a push repeated) are
// recognised by the keys and leave the row as it is: ON CONFLICT DO
// NOTHING needs the INSERT privilege alone.
constexpr const char* Again = " ON CONFLICT DO NOTHING";

// Runs fetched from the cursor at a time: memory is bounded by this many
// runs, whatever the store holds.
constexpr int FetchRuns = 1000;

// The filter as " AND ..." conditions on run_starts s and run_ends e, its
// values added to params.
std::string filterConditions(const RunFilter& filter, Params& params) {
  std::string sql;
  const auto add = [&](const std::string& condition, std::string value) {
    params.emplace_back(std::move(value));
    sql += " AND " + condition + " $" + std::to_string(params.size());
  };
  if (filter.testTitle) add("s.test_title =", *filter.testTitle);
  if (filter.respondent) {
    if (filter.respondent->empty())
      sql += " AND s.respondent IS NULL";
    else
      add("s.respondent =", *filter.respondent);
  }
  if (filter.login) add("s.login =", *filter.login);
  if (filter.since) add("s.started_cs >=", num(filter.since->unixCs));
  if (filter.until) add("s.started_cs <", num(filter.until->unixCs));
  if (filter.incompleteOnly) sql += " AND e.run_id IS NULL";
  return sql;
}

// A time is kept as its text and, in NAME_cs (NAME_at's "_at" replaced),
// its instant, which the server compares.
std::string instantColumn(const RunField& f) {
  const std::string name = f.name;
  return name.substr(0, name.size() - 3) + "_cs";
}

// The start's fields a writer sends, as columns and parameters in the
// table's order (a time as two); a field the server stamps is never sent.
struct HeaderRow {
  std::string columns;
  Params params;
};

struct FieldParam {
  Params& out;
  const RunField& field;
  void operator()(const std::string& v) const {
    out.push_back(field.nullWhenEmpty && v.empty() ? Param{} : Param{v});
  }
  void operator()(int v) const { out.push_back(num(v)); }
  void operator()(bool v) const { out.push_back(num(v)); }
  void operator()(const Timestamp& v) const {
    out.push_back(toIso(v));
    out.push_back(num(v.unixCs));
  }
};

HeaderRow headerRow(const RunHeader& h) {
  HeaderRow row;
  for (const RunField& f : runFields()) {
    if (f.stampedByServer) continue;
    row.columns += (row.columns.empty() ? "" : ", ") + std::string(f.name);
    if (std::holds_alternative<Timestamp RunHeader::*>(f.member)) row.columns += ", " + instantColumn(f);
    visitField(h, f, FieldParam{row.params, f});
  }
  return row;
}

// "$1, $2, ..., $n".
std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t k = 1; k <= n; ++k) out += (k > 1 ? ", $" : "$") + std::to_string(k);
  return out;
}

// The schema step that gave the rows their writers' transaction ids.
constexpr int ChangeXidVersion = 4;

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& target, OpenMode mode, std::stop_token stop)
      : db_(target, {mode == OpenMode::ReadOnly ? pg::ReadingBound : pg::StatementBound, std::move(stop)}) {
    version_ = pg::prepareSchema(db_, mode);
    if (mode == OpenMode::ReadOnly) db_.exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
  }

  void beginRun(const RunHeader& header) override { insertHeader(header, ""); }

  void addAnswer(const std::string& runId, const AnswerRecord& answer) override { insertAnswer(runId, answer, ""); }

  void endRun(const std::string& runId, const RunEnd& end) override {
    try {
      Transaction tx(db_);
      insertEnd(runId, end, "");
      tx.commit();
    } catch (const pg::PgError& e) {
      // 23503: no such run; 23505: ended already.
      if (e.sqlstate() == "23503" || e.sqlstate() == "23505")
        throw StoreError("запуск не найден в базе или уже завершён");
      throw;
    }
  }

  // Inserts whatever of the run is not there yet: a run that was cut off
  // half-way (the server went away) is completed, a whole one left as it is.
  // A run refused for what it holds is told apart from a server that
  // cannot be reached, so a spool goes on with its other runs.
  bool insertRun(const RunRecord& run) override {
    try {
      Transaction tx(db_);
      long long added = insertHeader(run.header, Again);
      for (const AnswerRecord& a : run.answers) added += insertAnswer(run.header.runId, a, Again);
      if (run.end) added += insertEnd(run.header.runId, *run.end, Again);
      tx.commit();
      return added > 0;
    } catch (const pg::PgError& e) {
      if (e.refusesContent()) throw RunRefused(e.what());
      throw;
    }
  }

  void forEachRun(const RunFilter& filter, const RunVisit& visit, const BadRunVisit& skipped) override {
    Params params;
    const std::string sql = pg::runQuery(version_) + filterConditions(filter, params) + " ORDER BY s.started_cs, s.run_id";
    // One snapshot for the rows and their parts; a visit may query the same
    // store between fetches (a run loaded), so a cursor rather than one
    // streamed result holding the connection.
    Transaction tx(db_, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    const std::string cursor = "tst_runs_" + std::to_string(++cursors_);
    db_.exec("DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sql, params);
    const std::string fetch = "FETCH " + std::to_string(FetchRuns) + " FROM " + cursor;
    for (;;) {
      const Result rows = db_.exec(fetch);
      for (int i = 0; i < rows.rows(); ++i) visitRow(rows, i, visit, skipped);
      if (rows.rows() < FetchRuns) break;
    }
    db_.exec("CLOSE " + cursor);
    tx.commit();
  }

  // Each row carries the id of the transaction that wrote it (schema step
  // 4). The mark is the oldest transaction still running when the last
  // read's snapshot was taken: every row that read could not see was
  // written by that one or a later one, so nothing committed late is
  // missed; a row may be read twice. A store of an older schema: every match.
  ChangeMark forEachChangedRun(const RunFilter& filter, ChangeMark since, const RunVisit& visit,
                               const BadRunVisit& skipped) override {
    if (version_ < ChangeXidVersion) {
      forEachRun(filter, visit, skipped);
      return {};
    }
    Transaction tx(db_, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    const ChangeMark next{db_.exec("SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint").integer(0, 0)};
    if (since.value == 0) {
      forEachRun(filter, visit, skipped);
    } else {
      Params params{num(since.value)};
      const std::string sql = pg::runQuery(version_) +
                              " AND s.run_id IN ("
                              "SELECT run_id FROM tst.run_starts WHERE changed_xid >= $1::text::xid8 "
                              "UNION SELECT run_id FROM tst.answers WHERE changed_xid >= $1::text::xid8 "
                              "UNION SELECT run_id FROM tst.run_ends WHERE changed_xid >= $1::text::xid8)" +
                              filterConditions(filter, params);
      const Result rows = db_.exec(sql, params);
      for (int i = 0; i < rows.rows(); ++i) visitRow(rows, i, visit, skipped);
    }
    tx.commit();
    return next;
  }

  // Through tst.has_completed_run: the writer may not read the tables.
  bool hasCompletedRun(const std::string& librarySha256, int testNumber, const std::string& login,
                       const std::optional<std::string>& respondent) override {
    // No respondent is stored as NULL, as in forEachRun.
    const Param name = respondent && !respondent->empty() ? Param{*respondent} : Param{};
    return db_.exec("SELECT tst.has_completed_run($1, $2, $3, $4, $5)",
                    {librarySha256, num(testNumber), login, std::string(respondent ? "true" : "false"), name})
               .text(0, 0) == "t";
  }

  // Through tst.begin_run_once: one call, one transaction, under the
  // attempt's lock. Its arguments are the start's columns as a writer sends
  // them, then the rule's.
  bool beginRunOnce(const RunHeader& h, const OnceRule& rule) override {
    HeaderRow row = headerRow(h);
    row.params.emplace_back(rule.sameRespondent ? "true" : "false");
    row.params.emplace_back(num(rule.unfinishedCountsCs));
    return db_.exec("SELECT tst.begin_run_once(" + placeholders(row.params.size()) + ")", row.params).text(0, 0) ==
           "t";
  }

  bool grantRetake(const Retake& retake) override {
    try {
      db_.exec("INSERT INTO tst.retakes (run_id, granted_at, granted_cs, granted_by) VALUES ($1, $2, $3, $4)",
               {retake.runId, toIso(retake.grantedAt), num(retake.grantedAt.unixCs), retake.grantedBy});
    } catch (const pg::PgError& e) {
      if (e.sqlstate() == "23503") return false;  // no such run
      throw;
    }
    return true;
  }

  std::optional<RunRecord> loadRun(const std::string& runId) override {
    const Result row = db_.exec(pg::runQuery(version_) + " AND s.run_id = $1", {runId});
    if (row.rows() == 0) return std::nullopt;
    try {
      return pg::readRun(row, 0);
    } catch (const BadValue& e) {
      throw StoreError(badRunText({runId, e.reason}));
    }
  }

 private:
  // Each returns the rows it added.
  long long insertHeader(const RunHeader& h, const char* again) {
    const HeaderRow row = headerRow(h);
    return db_
        .exec("INSERT INTO tst.run_starts (" + row.columns + ") VALUES (" + placeholders(row.params.size()) + ")" +
                  again,
              row.params)
        .affected();
  }

  long long insertAnswer(const std::string& runId, const AnswerRecord& a, const char* again) {
    const std::string sql = std::string(
                                "INSERT INTO tst.answers (run_id, seq, question, answer, label, elapsed_cs, scored) "
                                "VALUES ($1, $2, $3, $4, $5, $6, $7)") +
                            again;
    return db_.exec(sql, {runId, num(a.seq), num(a.question), num(a.answer), a.label, num(a.elapsedCs), num(a.scored)})
        .affected();
  }

  long long insertEnd(const std::string& runId, const RunEnd& end, const char* again) {
    const std::string tail = again;
    long long added =
        db_.exec("INSERT INTO tst.run_ends (run_id, ended_at, ending) VALUES ($1, $2, $3)" + tail,
                 {runId, toIso(end.endedAt), std::string(endingName(end.ending))})
            .affected();
    for (const ScaleTotal& t : end.totals)
      added += db_.exec("INSERT INTO tst.totals (run_id, scale, name, total) VALUES ($1, $2, $3, $4)" + tail,
                        {runId, num(t.scale), t.name, num(t.total)})
                   .affected();
    for (const MatchedRange& r : end.ranges)
      added += db_.exec("INSERT INTO tst.ranges (run_id, scale, \"range\", low, high, text) "
                        "VALUES ($1, $2, $3, $4, $5, $6)" +
                            tail,
                        {runId, num(r.scale), num(r.range), num(r.low), num(r.high), r.text})
                   .affected();
    std::int64_t n = 0;
    for (const std::string& text : end.resultLines)
      added += db_.exec("INSERT INTO tst.result_lines (run_id, line, text) VALUES ($1, $2, $3)" + tail,
                        {runId, num(++n), text})
                   .affected();
    return added;
  }

  static void visitRow(const Result& rows, int i, const RunVisit& visit, const BadRunVisit& skipped) {
    std::optional<RunRecord> run;
    try {
      run = pg::readRun(rows, i);
    } catch (const BadValue& e) {
      skipped({rows.text(i, 0), e.reason});
      return;
    }
    visit(*run);
  }

  Connection db_;
  int version_ = 0;
  int cursors_ = 0;  // names a cursor per walk, so a walk inside a visit has its own
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& target, OpenMode mode, std::stop_token stop) {
  return std::make_unique<PostgresStore>(target, mode, std::move(stop));
}

void initialisePostgresEngine(const std::string& target, const pg::Roles& roles) {
  // A schema step may rightly take a while; a lock held elsewhere is
  // waited for no longer than a write would.
  Connection db(target, {pg::ReadingBound, {}});
  pg::initialise(db, roles);
}

}  // namespace results
