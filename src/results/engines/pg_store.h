// The PostgreSQL engine of the results store: a server many terminals share,
// written with inserts alone so that a writer role with nothing more serves.
#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "results/engines/pg_schema.h"
#include "results/store.h"

namespace results {

// target is a postgresql:// or postgres:// URI or a libpq keyword string.
// A stop request ends any wait on the server at once.
std::unique_ptr<Store> openPostgresStore(const std::string& target, OpenMode mode, std::stop_token stop);

// The schema and the roles' privileges, with an administrator's connection.
void initialisePostgresEngine(const std::string& target, const pg::Roles& roles);

}  // namespace results
