// libpq under RAII: a connection with bounded waits, and statements whose
// every value is bound as a parameter, never spliced into the text.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "results/store.h"

namespace results::pg {

// A statement the server refused: the reason in a few words, and its SQLSTATE.
class PgError : public StoreError {
 public:
  PgError(const std::string& reason, std::string sqlstate) : StoreError(reason), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }
  // The server answered and refuses what was sent for its content (a data
  // exception, class 22; an integrity constraint, class 23): not a fault of
  // the connection, and the same rows would be refused again.
  bool refusesContent() const { return sqlstate_.starts_with("22") || sqlstate_.starts_with("23"); }

 private:
  std::string sqlstate_;
};

// How long the program waits for a server that does not answer, in seconds:
// connecting, and an unacknowledged write (a network gone mid-run). A
// target's own connect_timeout wins.
constexpr int ConnectTimeoutS = 5;
constexpr int TcpUserTimeoutMs = 10000;
// The longest any one statement may wait for the server's answer (a table
// locked by another session, a relay that holds the replies): the connect
// timeout's figure, also told to the server as its statement_timeout and
// lock_timeout, so the server gives up on its side too.
constexpr std::chrono::seconds StatementBound{ConnectTimeoutS};
// Reading a large store may rightly take longer than a write.
constexpr std::chrono::seconds ReadingBound{60};

// What bounds every wait of a connection: the longest one statement may
// take, and a request to give up at once (an end request, a writer past its
// patience). Past either the call throws "сервер не ответил вовремя".
struct Patience {
  std::chrono::milliseconds perStatement = StatementBound;
  std::stop_token stop = {};
};

// A parameter: text, or SQL NULL.
using Param = std::optional<std::string>;
using Params = std::vector<Param>;

class Result {
 public:
  explicit Result(PGresult* r) : r_(r, PQclear) {}
  PGresult* get() const { return r_.get(); }
  int rows() const { return PQntuples(r_.get()); }
  bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
  long long integer(int row, int col) const;
  long long affected() const;  // rows an INSERT, UPDATE or DELETE touched
  bool failed() const {
    return PQresultStatus(r_.get()) != PGRES_COMMAND_OK && PQresultStatus(r_.get()) != PGRES_TUPLES_OK;
  }

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

class Connection {
 public:
  // Throws StoreError with the reason in a few words.
  explicit Connection(const std::string& target, Patience patience = {});
  PGconn* get() const { return c_.get(); }

  // Runs one statement with its parameters; throws StoreError on failure.
  Result exec(const std::string& sql, const Params& params = {});
  // Several statements with no parameters (a schema step).
  void script(const char* sql);
  // Prepares sql once under its name, then runs it.
  Result run(const char* name, const char* sql, const Params& params);
  // The reason for a failed result (or a lost connection), in a few words.
  std::string reason(const PGresult* r) const;

 private:
  using Deadline = std::chrono::steady_clock::time_point;
  void connect(const std::string& target);
  // Waits for the socket to be ready for `events` (poll(2)), in short
  // slices, so a stop request is seen; throws past the deadline.
  void await(short events, Deadline deadline);
  // The answer to what was sent, within the statement's bound.
  Result answer();
  Result checked(Result r);
  [[noreturn]] void giveUp();

  Patience patience_;
  std::unique_ptr<PGconn, void (*)(PGconn*)> c_;
  std::vector<std::string> prepared_;
};

// BEGIN on creation, ROLLBACK unless committed. Inside a transaction
// already open (a run loaded while runs are visited) that one serves.
class Transaction {
 public:
  explicit Transaction(Connection& db, const char* begin = "BEGIN");
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& db_;
  bool own_;
  bool done_ = false;
};


std::string quoteIdentifier(Connection& db, const std::string& name);

// A connection string as it may be shown in a message: one that carries a
// password is given as keywords with the password masked; one libpq cannot
// parse is not shown at all.
std::string shownConnection(const std::string& target);

}  // namespace results::pg
