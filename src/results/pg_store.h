// The PostgreSQL engine of the results store: a server many terminals share,
// written with inserts alone so that a writer role with nothing more serves.
#pragma once

#include <memory>
#include <string>

#include "results/pg_schema.h"
#include "results/store.h"

namespace results {

// target is a postgresql:// or postgres:// URI or a libpq keyword string.
std::unique_ptr<Store> openPostgresStore(const std::string& target, OpenMode mode);

// tstres init: the schema and the roles' privileges, with an
// administrator's connection.
void initialisePostgresStore(const std::string& target, const pg::Roles& roles);

}  // namespace results
