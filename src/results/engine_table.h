// What the engine module gives the thin side of the store: one table of
// functions behind one extern "C" entry point, so that the program loads the
// engines' libraries (SQLite, libcrypto, libuuid) only when a store is named.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "results/pg_roles.h"
#include "results/store.h"

namespace results {

// Raised when the table's layout changes, so a stale module is refused
// instead of being called through the wrong pointers.
constexpr int EngineTableVersion = 4;

struct EngineTable {
  int version;
  // version::buildIdentity() of the module's build: std::string, Store and
  // exceptions cross this table, so a module from another build is refused.
  const char* build;
  // nullptr for an engine the module was built without.
  std::unique_ptr<Store> (*openSqlite)(const std::string& path, OpenMode mode);
  std::unique_ptr<Store> (*openPostgres)(const std::string& connection, OpenMode mode, std::stop_token stop);
  void (*initialisePostgres)(const std::string& connection, const pg::Roles& roles);
  // The connection string as it may be shown: a password in it masked.
  std::string (*shownPostgres)(const std::string& connection);
  std::string (*newRunId)();
  // The digest of what a descriptor the thin side opened holds: every open
  // goes through the file layer, which the module does not carry.
  std::optional<std::string> (*fileSha256)(int fd);
};

}  // namespace results

// The module's one exported symbol; its name is EngineEntryName.
#define TST_RESULTS_ENGINE_ENTRY tst_results_engines_v1
inline constexpr const char* EngineEntryName = "tst_results_engines_v1";
extern "C" const results::EngineTable* TST_RESULTS_ENGINE_ENTRY();
