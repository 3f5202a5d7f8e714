/*
 * Opens a libpq session and runs SQL on it, turning failures into exceptions with a short Russian
 * reason: StoreError while connecting, PgError with the SQLSTATE once statements run. One-off
 * queries, scripts and named prepared statements share the connection, which remembers the names
 * it has prepared. A Transaction brackets such calls and rolls back in its destructor unless
 * committed.
 */
#include "results/pg_connection.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace results::pg {
namespace {

bool says(const char* message, const char* words) { return message && std::strstr(message, words) != nullptr; }

// libpq's messages are long and in English; the log line wants a few words.
std::string connectReason(PGconn* c) {
  // With no connection object the message is null, says matches nothing and the general reason at
  // the end is returned.
  const char* m = c ? PQerrorMessage(c) : nullptr;
  if (says(m, "password authentication failed") || says(m, "no password supplied") ||
      says(m, "authentication failed"))
    return "сервер отказал во входе";
  // Missing databases and missing roles share this phrase, so a second word tells them apart.
  if (says(m, "does not exist") && says(m, "database")) return "нет такой базы на сервере";
  if (says(m, "does not exist") && says(m, "role")) return "нет такой роли на сервере";
  if (says(m, "timeout expired")) return "сервер не ответил вовремя";
  if (says(m, "Connection refused") || says(m, "No such file or directory")) return "сервер недоступен";
  // These broad words are tried last, after the more specific messages have had their chance.
  if (says(m, "invalid") || says(m, "missing") || says(m, "unrecognized")) return "неверная строка подключения";
  return "нет связи с сервером";
}

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

}  // namespace

long long Result::integer(int row, int col) const {
  const char* v = PQgetvalue(r_.get(), row, col);
  long long out = 0;
  // Text without a leading number leaves out at 0; so does SQL NULL, which libpq returns as an
  // empty string.
  std::from_chars(v, v + std::strlen(v), out);
  return out;
}

long long Result::affected() const {
  // Empty for commands that report no row count, which then gives 0.
  const char* v = PQcmdTuples(r_.get());
  long long out = 0;
  std::from_chars(v, v + std::strlen(v), out);
  return out;
}

Connection::Connection(const std::string& target) : c_(nullptr, PQfinish) {
  // Earlier keywords are overridden by those the target itself gives
  // (expand_dbname), so the defaults come first and the target last.
  const std::string timeout = std::to_string(ConnectTimeoutS);
  const std::string userTimeout = std::to_string(TcpUserTimeoutMs);
  const char* keys[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "fallback_application_name", "client_encoding", "dbname", nullptr};
  // Paired with keys by position. A silent peer is probed after 5 idle seconds, then 3 times 2
  // seconds apart, so it is given up after about 5 + 3 * 2 = 11 seconds.
  const char* values[] = {timeout.c_str(), userTimeout.c_str(), "5", "2", "3", "tst", "UTF8", target.c_str(), nullptr};
  c_.reset(PQconnectdbParams(keys, values, 1));
  if (!c_ || PQstatus(c_.get()) != CONNECTION_OK) throw StoreError(connectReason(c_.get()));
  // By default libpq prints notices to standard error; this handler discards them.
  PQsetNoticeProcessor(c_.get(), [](void*, const char*) {}, nullptr);
  // Text goes to and from the server as UTF-8, whatever the target says.
  if (PQsetClientEncoding(c_.get(), "UTF8") != 0) throw StoreError("сервер не принял кодировку UTF-8");
}

std::string Connection::reason(const PGresult* r) const {
  // The link is checked first, because a lost connection may leave a result with no SQLSTATE to go
  // by.
  if (PQstatus(c_.get()) != CONNECTION_OK) return "связь с сервером потеряна";
  const std::string state = field(r, PG_DIAG_SQLSTATE);
  if (state == "42501") return "нет прав на эту запись в базе";
  // The first two characters are the SQLSTATE class, so 08006 matches here and 23505 matches "23"
  // below.
  if (state.starts_with("08")) return "связь с сервером потеряна";
  if (state == "57P01" || state == "57P02" || state == "57P03") return "сервер остановлен";
  if (state == "53100") return "на сервере нет места";
  if (state.starts_with("23")) return "запись противоречит базе";
  if (state == "3F000" || state == "42P01" || state == "42883") return "на сервере нет базы результатов";
  return "сервер отказал: " + field(r, PG_DIAG_SQLSTATE);
}

Result Connection::exec(const std::string& sql, const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // An absent value becomes a null pointer, which libpq sends as SQL NULL. The pointers borrow
  // from params, which must stay unchanged until the call returns.
  for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
  Result r(PQexecParams(c_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  const auto status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw PgError(reason(r.get()), field(r.get(), PG_DIAG_SQLSTATE));
  return r;
}

void Connection::script(const char* sql) {
  // Unlike PQexecParams, PQexec accepts several statements in one string; it stops at the first
  // error and returns the last result.
  Result r(PQexec(c_.get(), sql));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    throw PgError(reason(r.get()), field(r.get(), PG_DIAG_SQLSTATE));
}

Result Connection::run(const char* name, const char* sql, const Params& params) {
  // Only the name is looked up: once it is prepared, later calls ignore sql, so each name must
  // stand for one statement text.
  if (std::find(prepared_.begin(), prepared_.end(), name) == prepared_.end()) {
    Result p(PQprepare(c_.get(), name, sql, static_cast<int>(params.size()), nullptr));
    if (PQresultStatus(p.get()) != PGRES_COMMAND_OK) throw PgError(reason(p.get()), field(p.get(), PG_DIAG_SQLSTATE));
    // Noted only after success, so a failed prepare is tried again on the next call.
    prepared_.emplace_back(name);
  }
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
  Result r(PQexecPrepared(c_.get(), name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
  const auto status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw PgError(reason(r.get()), field(r.get(), PG_DIAG_SQLSTATE));
  return r;
}

// On a connection that is not idle own_ is false, and BEGIN, COMMIT and ROLLBACK are left to the
// outer transaction.
Transaction::Transaction(Connection& db, const char* begin)
    : db_(db), own_(PQtransactionStatus(db.get()) == PQTRANS_IDLE) {
  if (own_) db_.exec(begin);
}

Transaction::~Transaction() {
  // Calls PQexec directly because exec would throw from a destructor; the result is only freed.
  if (own_ && !done_) PQclear(PQexec(db_.get(), "ROLLBACK"));
}

void Transaction::commit() {
  if (own_) db_.exec("COMMIT");
  // A COMMIT that throws skips this, so an owning transaction still sends ROLLBACK.
  done_ = true;
}

std::string quoteIdentifier(Connection& db, const std::string& name) {
  // Adds the surrounding double quotes and doubles inner ones: a"b becomes "a""b". The result
  // belongs to libpq's allocator, hence the copy and PQfreemem.
  char* q = PQescapeIdentifier(db.get(), name.c_str(), name.size());
  if (!q) throw StoreError("неверное имя роли");
  std::string out(q);
  PQfreemem(q);
  return out;
}

}  // namespace results::pg
