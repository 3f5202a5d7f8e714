// The server store's set-up, through the engine module (docs/results.md).
#pragma once

#include <string>

#include "results/pg_roles.h"

namespace results {

// tstres init: the schema and the roles' privileges, with an
// administrator's connection. Throws StoreError.
void initialisePostgresStore(const std::string& target, const pg::Roles& roles);

}  // namespace results
