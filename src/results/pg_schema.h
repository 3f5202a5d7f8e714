// The PostgreSQL engine's schema (in the schema "tst"), created and brought
// up to date in versioned steps, and the two roles' privileges.
#pragma once

#include <string>

#include "results/pg_connection.h"
#include "results/store.h"

namespace results::pg {

int latestSchemaVersion();

// On open: a store of a newer version is refused, never written; an older
// or missing one is brought up to date when writing (which needs the rights
// to create: tstres init does it once, the writer role cannot).
void prepareSchema(Connection& db, OpenMode mode);

// The roles of a classroom: the writer may only insert, the reader only
// read. Each is created (NOLOGIN, a group for the real logins) when missing.
struct Roles {
  std::string writer = "tst_writer";
  std::string reader = "tst_reader";
};

// Creates or migrates the schema and grants the roles their privileges.
void initialise(Connection& db, const Roles& roles);

}  // namespace results::pg
