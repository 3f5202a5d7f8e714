// libpq under RAII: a connection with bounded waits, and statements whose
// every value is bound as a parameter, never spliced into the text.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/store.h"

namespace results::pg {

// A statement the server refused: the reason in a few words, and its SQLSTATE.
class PgError : public StoreError {
 public:
  PgError(const std::string& reason, std::string sqlstate) : StoreError(reason), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

// How long the program waits for a server that does not answer, in seconds:
// connecting, and an unacknowledged write (a network gone mid-run). A
// target's own connect_timeout wins.
constexpr int ConnectTimeoutS = 5;
constexpr int TcpUserTimeoutMs = 10000;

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

 private:
  std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

class Connection {
 public:
  // Throws StoreError with the reason in a few words.
  explicit Connection(const std::string& target);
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

}  // namespace results::pg
