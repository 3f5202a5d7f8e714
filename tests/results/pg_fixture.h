// A results store on the suite's PostgreSQL server: a database of the test's
// own, the schema and roles as tstres init makes them, and a login in each
// role.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "results/pg_store.h"
#include "support/postgres.h"

namespace results_test {

// Drops the group roles once the database that grants them is gone.
class DroppedRoles {
 public:
  DroppedRoles() : roles_{test_support::uniqueName("writer"), test_support::uniqueName("reader")} {}
  ~DroppedRoles() {
    if (server.empty()) return;
    for (const std::string* role : {&roles_.writer, &roles_.reader})
      test_support::pgRun(test_support::pgTarget(server, "postgres"), "DROP ROLE IF EXISTS " + *role);
  }
  DroppedRoles(const DroppedRoles&) = delete;
  DroppedRoles& operator=(const DroppedRoles&) = delete;
  const results::pg::Roles& roles() const { return roles_; }
  std::string server;

 private:
  results::pg::Roles roles_;
};

class PgStore {
 public:
  PgStore() {
    roles_.server = db.server();
    if (db.server().empty()) return;
    results::initialisePostgresStore(db.admin(), roles());
    writer = std::make_unique<test_support::PgLogin>(db, roles().writer);
    reader = std::make_unique<test_support::PgLogin>(db, roles().reader);
  }
  const results::pg::Roles& roles() const { return roles_.roles(); }

 private:
  DroppedRoles roles_;  // first made, last gone

 public:
  test_support::PgDatabase db;
  std::unique_ptr<test_support::PgLogin> writer, reader;
};

}  // namespace results_test
