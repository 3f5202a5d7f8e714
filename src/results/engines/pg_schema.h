// The PostgreSQL engine's schema (in the schema "tst"), created and brought
// up to date in versioned steps, and the two roles' privileges.
#pragma once

#include <string>

#include "results/engines/pg_connection.h"
#include "results/pg_roles.h"
#include "results/store.h"

namespace results::pg {

int latestSchemaVersion();

// On open: a store of a newer version is refused, never written; an older
// or missing one is brought up to date when writing (which needs the rights
// to create: tstres init does it once, the writer role cannot); an older one
// is read as it is. Returns the version the store now has.
int prepareSchema(Connection& db, OpenMode mode);

// Creates or migrates the schema and grants the roles their privileges.
void initialise(Connection& db, const Roles& roles);

}  // namespace results::pg
