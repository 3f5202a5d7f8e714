#include "results/engines/pg_store.h"

#include "results/engines/pg_connection.h"

namespace results {
namespace {

using pg::Connection;
using pg::Param;
using pg::Params;
using pg::Result;
using pg::Transaction;

std::string num(std::int64_t v) { return std::to_string(v); }
Param optionalText(const std::string& text) { return text.empty() ? Param{} : Param{text}; }

constexpr const char* RunColumns =
    "s.run_id, s.started_at, e.ended_at, e.ending, s.respondent, s.login, s.host, s.terminal, s.program_version, "
    "s.library_path, s.library_sha256, s.test_number, s.test_title, s.randomised, s.random_count, s.time_limit_s";

// Repeated inserts of a run (a spool sent again, a push repeated) are
// recognised by the keys and leave the row as it is: ON CONFLICT DO
// NOTHING needs the INSERT privilege alone.
constexpr const char* Again = " ON CONFLICT DO NOTHING";

Timestamp timeOf(const Result& r, int row, int col) {
  const auto t = parseIso(r.text(row, col));
  if (!t) throw StoreError("база повреждена: неверное время");
  return *t;
}

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& target, OpenMode mode, std::stop_token stop)
      : db_(target, {mode == OpenMode::ReadOnly ? pg::ReadingBound : pg::StatementBound, std::move(stop)}) {
    pg::prepareSchema(db_, mode);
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

  void forEachRun(const RunFilter& filter, const std::function<void(const RunRecord&)>& visit) override {
    std::string sql = std::string("SELECT ") + RunColumns +
                      " FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id WHERE true";
    Params params;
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
    sql += " ORDER BY s.started_cs, s.run_id";
    // One snapshot for the rows and their parts.
    Transaction tx(db_, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    const Result rows = db_.exec(sql, params);
    for (int i = 0; i < rows.rows(); ++i) visit(readRun(rows, i));
    tx.commit();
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

  std::optional<RunRecord> loadRun(const std::string& runId) override {
    Transaction tx(db_, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    const Result row = db_.exec(std::string("SELECT ") + RunColumns +
                                    " FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id "
                                    "WHERE s.run_id = $1",
                                {runId});
    if (row.rows() == 0) return std::nullopt;
    RunRecord run = readRun(row, 0);
    tx.commit();
    return run;
  }

 private:
  // Each returns the rows it added.
  long long insertHeader(const RunHeader& h, const char* again) {
    const std::string sql = std::string(
                                "INSERT INTO tst.run_starts (run_id, started_at, started_cs, respondent, login, host, "
                                "terminal, program_version, library_path, library_sha256, test_number, test_title, "
                                "randomised, random_count, time_limit_s) "
                                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15)") +
                            again;
    return db_.exec(sql, {h.runId, toIso(h.startedAt), num(h.startedAt.unixCs), optionalText(h.respondent),
                          h.login, h.host, optionalText(h.terminal), h.programVersion, h.libraryPath,
                          h.librarySha256, num(h.testNumber), h.testTitle, num(h.randomised), num(h.randomCount),
                          num(h.timeLimitS)})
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

  RunRecord readRun(const Result& row, int i) {
    RunRecord run;
    RunHeader& h = run.header;
    h.runId = row.text(i, 0);
    h.startedAt = timeOf(row, i, 1);
    h.respondent = row.text(i, 4);
    h.login = row.text(i, 5);
    h.host = row.text(i, 6);
    h.terminal = row.text(i, 7);
    h.programVersion = row.text(i, 8);
    h.libraryPath = row.text(i, 9);
    h.librarySha256 = row.text(i, 10);
    h.testNumber = static_cast<int>(row.integer(i, 11));
    h.testTitle = row.text(i, 12);
    h.randomised = row.integer(i, 13) != 0;
    h.randomCount = static_cast<int>(row.integer(i, 14));
    h.timeLimitS = static_cast<int>(row.integer(i, 15));

    const Params id{h.runId};
    const Result answers = db_.run("answers", "SELECT seq, question, answer, label, elapsed_cs, scored "
                                              "FROM tst.answers WHERE run_id = $1 ORDER BY seq", id);
    for (int a = 0; a < answers.rows(); ++a)
      run.answers.push_back({static_cast<int>(answers.integer(a, 0)), static_cast<int>(answers.integer(a, 1)),
                             static_cast<int>(answers.integer(a, 2)), answers.text(a, 3), answers.integer(a, 4),
                             answers.integer(a, 5) != 0});
    if (row.isNull(i, 3)) return run;

    RunEnd end;
    end.endedAt = timeOf(row, i, 2);
    const auto ending = parseEnding(row.text(i, 3));
    if (!ending) throw StoreError("база повреждена: неверный конец запуска");
    end.ending = *ending;
    const Result totals =
        db_.run("totals", "SELECT scale, name, total FROM tst.totals WHERE run_id = $1 ORDER BY scale", id);
    for (int t = 0; t < totals.rows(); ++t)
      end.totals.push_back(
          {static_cast<int>(totals.integer(t, 0)), totals.text(t, 1), static_cast<int>(totals.integer(t, 2))});
    const Result ranges = db_.run("ranges", "SELECT scale, \"range\", low, high, text FROM tst.ranges "
                                            "WHERE run_id = $1 ORDER BY scale, \"range\"", id);
    for (int r = 0; r < ranges.rows(); ++r)
      end.ranges.push_back({static_cast<int>(ranges.integer(r, 0)), static_cast<int>(ranges.integer(r, 1)),
                            static_cast<int>(ranges.integer(r, 2)), static_cast<int>(ranges.integer(r, 3)),
                            ranges.text(r, 4)});
    const Result lines = db_.run("lines", "SELECT text FROM tst.result_lines WHERE run_id = $1 ORDER BY line", id);
    for (int l = 0; l < lines.rows(); ++l) end.resultLines.push_back(lines.text(l, 0));
    run.end = std::move(end);
    return run;
  }

  Connection db_;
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
