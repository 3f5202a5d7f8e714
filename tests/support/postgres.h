// The PostgreSQL server of the tests. scripts/with-postgres starts one for
// the whole suite and names it in the environment; a test without it fails
// (never skips). Each test gets a database of its own on it, and role names
// of its own (roles belong to the whole server). A test that stops and
// starts a server has a private one (PrivateServer).
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "support/temp_directory.h"

namespace test_support {

// The administrator's keyword string for a database on the server whose
// socket directory is dir.
inline std::string pgTarget(const std::string& dir, const std::string& db, const std::string& user = "tst_admin",
                            const std::string& extra = "") {
  return "host=" + dir + " port=5432 dbname=" + db + " user=" + user + (extra.empty() ? "" : " " + extra);
}

// Runs SQL as the administrator; the error text, or "" when it ran.
inline std::string pgRun(const std::string& target, const std::string& sql) {
  PGconn* c = PQconnectdb(target.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
      error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

// One value of a query, as text ("<error: ...>" when it failed).
inline std::string pgValue(const std::string& target, const std::string& sql) {
  PGconn* c = PQconnectdb(target.c_str());
  std::string out;
  if (PQstatus(c) != CONNECTION_OK) {
    out = std::string("<error: ") + PQerrorMessage(c) + ">";
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
      out = PQgetvalue(r, 0, 0);
    else
      out = std::string("<error: ") + PQresultErrorMessage(r) + ">";
    PQclear(r);
  }
  PQfinish(c);
  return out;
}

// A name no other test uses at the same time.
inline std::string uniqueName(const std::string& prefix) {
  std::random_device rd;
  return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd() % 1000000);
}

// The suite's server, from the environment scripts/with-postgres sets.
inline std::string sharedServer() {
  const char* dir = std::getenv("TST_PG_SERVER");
  if (dir == nullptr || *dir == '\0') {
    ADD_FAILURE() << "no PostgreSQL server: run the tests under scripts/with-postgres";
    return "";
  }
  return dir;
}

// A database of its own on a server, dropped at the end.
class PgDatabase {
 public:
  explicit PgDatabase(std::string serverDir) : server_(std::move(serverDir)), name_(uniqueName("t")) {
    if (server_.empty()) return;
    const std::string error = pgRun(pgTarget(server_, "postgres"), "CREATE DATABASE " + name_);
    if (!error.empty()) ADD_FAILURE() << error;
  }
  PgDatabase() : PgDatabase(sharedServer()) {}
  ~PgDatabase() {
    if (!server_.empty()) pgRun(pgTarget(server_, "postgres"), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  const std::string& server() const { return server_; }
  const std::string& name() const { return name_; }
  std::string admin() const { return pgTarget(server_, name_); }
  std::string as(const std::string& user, const std::string& password) const {
    return pgTarget(server_, name_, user, "password=" + password);
  }
  std::string run(const std::string& sql) const { return pgRun(admin(), sql); }
  std::string value(const std::string& sql) const { return pgValue(admin(), sql); }

 private:
  std::string server_, name_;
};

// A login role in a group role (the writer or the reader), dropped at the end.
class PgLogin {
 public:
  PgLogin(const PgDatabase& db, const std::string& group, std::string password = "secret")
      : db_(db), name_(uniqueName("login")), password_(std::move(password)) {
    const std::string error =
        db_.run("CREATE ROLE " + name_ + " LOGIN PASSWORD '" + password_ + "' IN ROLE " + group);
    if (!error.empty()) ADD_FAILURE() << error;
  }
  ~PgLogin() { pgRun(pgTarget(db_.server(), "postgres"), "DROP ROLE IF EXISTS " + name_); }
  PgLogin(const PgLogin&) = delete;
  PgLogin& operator=(const PgLogin&) = delete;
  const std::string& name() const { return name_; }
  const std::string& password() const { return password_; }
  std::string target() const { return db_.as(name_, password_); }

 private:
  const PgDatabase& db_;
  std::string name_, password_;
};

// A session that holds a lock (the statement that takes it, in an open
// transaction) until it is released or gone: another session's ALTER TABLE,
// VACUUM FULL or stalled init.
class HeldLock {
 public:
  HeldLock(const std::string& target, const std::string& lock) : c_(PQconnectdb(target.c_str())) {
    PQclear(PQexec(c_, "BEGIN"));
    PGresult* r = PQexec(c_, lock.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQerrorMessage(c_);
    PQclear(r);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void release() {
    if (c_) PQfinish(c_);
    c_ = nullptr;
  }

 private:
  PGconn* c_;
};

// A server of the test's own, for stopping and starting it.
class PrivateServer {
 public:
  PrivateServer() {
    ::chmod(dir_.root().c_str(), 0755);
    EXPECT_TRUE(script("--start")) << "the private server did not start";
  }
  ~PrivateServer() { script("--stop"); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;
  std::string dir() const { return dir_.path("pg"); }
  bool stop() { return script("--stop"); }
  bool stopAtOnce() { return script("--stop-at-once"); }
  bool restart() { return script("--restart"); }

 private:
  bool script(const char* what) {
    const std::string command = std::string(TST_SOURCE_DIR) + "/scripts/with-postgres " + what + " " + dir() + " >/dev/null";
    return std::system(command.c_str()) == 0;
  }
  TempDirectory dir_{"tstpg"};
};

}  // namespace test_support
