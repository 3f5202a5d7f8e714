/*
 * Sends statements with libpq's asynchronous calls and gathers the replies by polling, so a wait
 * can end at a deadline or a stop request. A statement goes out through exec, script or run,
 * answer collects its results, and checked turns a failed one into a PgError with a short reason.
 * Giving up closes the connection, after which later statements fail as a lost connection.
 * Transaction adds BEGIN, COMMIT and ROLLBACK on top, and two helpers prepare names and connection
 * strings for use in text.
 */
#include "results/engines/pg_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace results::pg {
namespace {

bool says(const char* message, const char* words) { return message && std::strstr(message, words) != nullptr; }

// libpq's messages are long and in English; the log line wants a few words.
std::string connectReason(PGconn* c) {
  const char* m = c ? PQerrorMessage(c) : nullptr;
  // The order of the tests counts: the broad words such as "invalid" and "missing" come last, so a
  // more exact phrase is matched first.
  if (says(m, "password authentication failed") || says(m, "no password supplied") ||
      says(m, "authentication failed"))
    return "сервер отказал во входе";
  if (says(m, "does not exist") && says(m, "database")) return "нет такой базы на сервере";
  if (says(m, "does not exist") && says(m, "role")) return "нет такой роли на сервере";
  if (says(m, "timeout expired")) return "сервер не ответил вовремя";
  if (says(m, "Connection refused") || says(m, "No such file or directory")) return "сервер недоступен";
  if (says(m, "invalid") || says(m, "missing") || says(m, "unrecognized")) return "неверная строка подключения";
  return "нет связи с сервером";
}

// The target's connect_timeout, else ours; 0 (libpq's "for ever") is ours.
std::chrono::seconds connectBound(PGconn* c) {
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfo(c), PQconninfoFree);
  for (const PQconninfoOption* o = options.get(); o && o->keyword; ++o) {
    if (std::strcmp(o->keyword, "connect_timeout") != 0 || !o->val) continue;
    int s = 0;
    // Text that is no number leaves s at 0 and a negative one fails the test below, so both fall
    // back to ConnectTimeoutS; "12" gives 12 seconds.
    std::from_chars(o->val, o->val + std::strlen(o->val), s);
    if (s > 0) return std::chrono::seconds(s);
  }
  return std::chrono::seconds(ConnectTimeoutS);
}

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

}  // namespace

// SQL NULL arrives as an empty string, which from_chars leaves as 0, and so does a figure too
// large for long long. Where NULL and 0 differ, ask isNull first.
long long Result::integer(int row, int col) const {
  const char* v = PQgetvalue(r_.get(), row, col);
  long long out = 0;
  std::from_chars(v, v + std::strlen(v), out);
  return out;
}

long long Result::affected() const {
  const char* v = PQcmdTuples(r_.get());
  long long out = 0;
  std::from_chars(v, v + std::strlen(v), out);
  return out;
}

Connection::Connection(const std::string& target, Patience patience)
    : patience_(std::move(patience)), c_(nullptr, PQfinish) {
  connect(target);
  // libpq's default processor prints notices to stderr; this one drops them.
  PQsetNoticeProcessor(c_.get(), [](void*, const char*) {}, nullptr);
  // Text goes to and from the server as UTF-8, whatever the target says.
  try {
    exec("SET client_encoding TO 'UTF8'");
  } catch (const PgError& e) {
    // An SQLSTATE means the server answered and refused the setting; without one the connection
    // itself failed, and that error goes on unchanged.
    if (!e.sqlstate().empty()) throw StoreError("сервер не принял кодировку UTF-8");
    throw;
  }
}

void Connection::connect(const std::string& target) {
  // Earlier keywords are overridden by those the target itself gives
  // (expand_dbname), so the defaults come first and the target last.
  const std::string timeout = std::to_string(ConnectTimeoutS);
  const std::string userTimeout = std::to_string(TcpUserTimeoutMs);
  const std::string ms = std::to_string(patience_.perStatement.count());
  // Waiting for a lock never gets more than StatementBound, even where the statement may run
  // longer: a patience of 60 s gives statement_timeout=60000 and lock_timeout=5000.
  const std::string lockMs = std::to_string(std::min(patience_.perStatement, std::chrono::milliseconds(StatementBound)).count());
  // The server gives up on its side too, so a statement the program stopped
  // waiting for is not left holding locks (or committing later).
  const std::string options = "-c statement_timeout=" + ms + " -c lock_timeout=" + lockMs;
  const char* keys[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
                        "keepalives_count", "fallback_application_name", "client_encoding", "options",
                        "dbname", nullptr};
  const char* values[] = {timeout.c_str(), userTimeout.c_str(), "5", "2", "3", "tst", "UTF8", options.c_str(),
                          target.c_str(), nullptr};
  c_.reset(PQconnectStartParams(keys, values, 1));
  if (!c_ || PQstatus(c_.get()) == CONNECTION_BAD) throw StoreError(connectReason(c_.get()));
  // libpq's own connect_timeout holds only for a blocking connect; this one
  // polls, so the bound is kept here, the target's figure winning.
  const Deadline deadline = std::chrono::steady_clock::now() + connectBound(c_.get());
  // libpq wants the first wait to be for writing, before PQconnectPoll is called at all; after
  // that each return value says which way to wait.
  for (PostgresPollingStatusType s = PGRES_POLLING_WRITING; s != PGRES_POLLING_OK; s = PQconnectPoll(c_.get())) {
    if (s == PGRES_POLLING_FAILED) throw StoreError(connectReason(c_.get()));
    await(s == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
  }
}

// Closing the connection keeps a late reply from being taken for the next statement's answer. The
// empty SQLSTATE marks a failure the server did not report.
void Connection::giveUp() {
  c_.reset();
  throw PgError("сервер не ответил вовремя", "");
}

void Connection::await(short events, Deadline deadline) {
  constexpr auto Slice = std::chrono::milliseconds(100);
  for (;;) {
    if (patience_.stop.stop_requested()) giveUp();
    // Worked out anew on each turn, so neither slices nor signals extend the deadline. With 3000
    // ms left the poll lasts 100 ms, with 40 ms left it lasts 40.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) giveUp();
    // The socket is asked for each time, since libpq may change it while connecting.
    pollfd pfd{PQsocket(c_.get()), events, 0};
    const int n = ::poll(&pfd, 1, static_cast<int>(std::min(left, Slice).count()));
    // An error or hang-up on the socket also counts as ready; the libpq call that follows reports
    // it.
    if (n > 0) return;
    if (n < 0 && errno != EINTR) throw PgError("связь с сервером потеряна", "");
  }
}

Result Connection::answer() {
  // One deadline covers the sending and all the results, so a whole script shares a single
  // statement's bound.
  const Deadline deadline = std::chrono::steady_clock::now() + patience_.perStatement;
  for (int f = PQflush(c_.get()); f != 0; f = PQflush(c_.get())) {
    if (f < 0) throw PgError("связь с сервером потеряна", "");
    // Input is taken in while output is pending: a server blocked on sending its own data might
    // otherwise never read the rest of ours.
    await(POLLIN | POLLOUT, deadline);
    if (PQconsumeInput(c_.get()) == 0) throw PgError("связь с сервером потеряна", "");
  }
  // Several results come from a script; the first failure is its answer.
  Result answer(nullptr);
  for (;;) {
    // PQgetResult would block while libpq is busy, outside the reach of the deadline and the stop
    // request.
    while (PQisBusy(c_.get()) != 0) {
      await(POLLIN, deadline);
      if (PQconsumeInput(c_.get()) == 0) throw PgError("связь с сервером потеряна", "");
    }
    // Read until null even after a failure, because libpq accepts no new command before that.
    PGresult* r = PQgetResult(c_.get());
    if (!r) break;
    const bool failed = PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK;
    // Keeps the first result until a failure replaces it, and then that failure: success, failure,
    // failure yields the second.
    if (!answer.get() || (failed && !answer.failed())) answer = Result(r);
    else PQclear(r);
  }
  if (!answer.get()) throw PgError("связь с сервером потеряна", "");
  return answer;
}

Result Connection::checked(Result r) {
  if (r.failed()) throw PgError(reason(r.get()), field(r.get(), PG_DIAG_SQLSTATE));
  return r;
}

std::string Connection::reason(const PGresult* r) const {
  if (PQstatus(c_.get()) != CONNECTION_OK) return "связь с сервером потеряна";
  const std::string state = field(r, PG_DIAG_SQLSTATE);
  // libpq's own failures (a server gone mid-statement) carry no SQLSTATE.
  if (state.empty()) return "связь с сервером потеряна";
  if (state == "42501") return "нет прав на эту запись в базе";
  if (state.starts_with("08")) return "связь с сервером потеряна";
  if (state == "57P01" || state == "57P02" || state == "57P03") return "сервер остановлен";
  if (state == "57014" || state == "55P03") return "сервер не ответил вовремя";
  if (state == "53100") return "на сервере нет места";
  // Raised by the trigger function tst.stamp_part. It must be tested before the general class 23
  // below, which would swallow it.
  if (state == "23T01") return "запуск записан другой ролью";
  if (state.starts_with("23")) return "запись противоречит базе";
  if (state == "22P05" || state == "22021") return "текст не представим в кодировке базы";
  if (state == "3F000" || state == "42P01" || state == "42883") return "на сервере нет базы результатов";
  return "сервер отказал: " + state;
}

namespace {

// The pointers lead into params, which must outlive the send. A null pointer is SQL NULL, while an
// empty string stays an empty string.
std::vector<const char*> valuesOf(const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
  return values;
}

}  // namespace

Result Connection::exec(const std::string& sql, const Params& params) {
  const auto values = valuesOf(params);
  // The final 0 asks for results as text, which Result::integer relies on to parse them.
  if (PQsendQueryParams(c_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0) == 0)
    throw PgError("связь с сервером потеряна", "");
  return checked(answer());
}

void Connection::script(const char* sql) {
  // Unlike PQsendQueryParams, this call accepts several statements in one string.
  if (PQsendQuery(c_.get(), sql) == 0) throw PgError("связь с сервером потеряна", "");
  checked(answer());
}

Result Connection::run(const char* name, const char* sql, const Params& params) {
  // Only the name is compared, so one name must always stand for the same SQL on a connection. It
  // is noted after the server accepts it, so a failed prepare is tried again.
  if (std::find(prepared_.begin(), prepared_.end(), name) == prepared_.end()) {
    if (PQsendPrepare(c_.get(), name, sql, static_cast<int>(params.size()), nullptr) == 0)
      throw PgError("связь с сервером потеряна", "");
    checked(answer());
    prepared_.emplace_back(name);
  }
  const auto values = valuesOf(params);
  if (PQsendQueryPrepared(c_.get(), name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0) == 0)
    throw PgError("связь с сервером потеряна", "");
  return checked(answer());
}

// Only the outermost Transaction is the owner. When initialise calls migrate, the inner one sends
// no BEGIN, COMMIT or ROLLBACK, and its work stands or falls with the outer one.
Transaction::Transaction(Connection& db, const char* begin)
    : db_(db), own_(PQtransactionStatus(db.get()) == PQTRANS_IDLE) {
  if (own_) db_.exec(begin);
}

Transaction::~Transaction() {
  if (!own_ || done_) return;
  try {
    db_.exec("ROLLBACK");
  } catch (const StoreError&) {
    // A connection lost or given up on: the server rolls back on its own.
  }
}

void Transaction::commit() {
  if (own_) db_.exec("COMMIT");
  // Reached only if COMMIT did not throw; otherwise the destructor still tries a ROLLBACK.
  done_ = true;
}

namespace {

// A keyword string's value: quoted when it must be.
std::string keywordValue(const std::string& v) {
  // An empty value must be quoted too, or the keyword would seem to have none. The value it's
  // becomes 'it\'s'.
  if (!v.empty() && v.find_first_of(" \t\n'\\") == std::string::npos) return v;
  std::string out = "'";
  for (const char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string shownConnection(const std::string& target) {
  char* error = nullptr;
  // Parsing only splits the string, whether keywords or a URI, and contacts no server.
  std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(target.c_str(), &error),
                                                                        PQconninfoFree);
  if (error) PQfreemem(error);
  if (!options) return "(неверная строка подключения)";
  bool password = false;
  std::string shown;
  for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
    if (!o->val) continue;
    const bool secret = std::strcmp(o->keyword, "password") == 0;
    password = password || secret;
    shown += (shown.empty() ? "" : " ") + std::string(o->keyword) + "=" + (secret ? "***" : keywordValue(o->val));
  }
  // With no password the target is returned just as written; "host=db password=x" becomes "host=db
  // password=***".
  return password ? shown : target;
}

// An identifier cannot be bound as a parameter, so role names are quoted here and put into the
// statement text. The connection is needed because escaping depends on its encoding.
std::string quoteIdentifier(Connection& db, const std::string& name) {
  char* q = PQescapeIdentifier(db.get(), name.c_str(), name.size());
  if (!q) throw StoreError("неверное имя роли");
  std::string out(q);
  PQfreemem(q);
  return out;
}

}  // namespace results::pg
