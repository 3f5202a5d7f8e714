/*
 * Prepares a PostgreSQL server to hold results. run accepts one server target, fills in the two
 * role names and leaves the schema and the privileges to initialisePostgresStore; a StoreError
 * from it ends the command with Errors and its message on err.
 */
#include "commands.h"
#include "results/pg_store.h"
#include "results/store_target.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres init TARGET [--writer ROLE] [--reader ROLE]\n"
    "Creates the results schema (tst) on a PostgreSQL server, or brings it up to\n"
    "date, and gives two roles their privileges: the writer may only insert (the\n"
    "program records runs with its rights alone; it can read, change or delete\n"
    "nothing), the reader may only read (tstres list, show and export). Roles\n"
    "that do not exist are created without login: grant them to the real logins\n"
    "(GRANT tst_writer TO student). Run it as the database's owner.\n"
    "TARGET is a postgresql:// URI or a libpq keyword string; the password comes\n"
    "from ~/.pgpass, PGPASSFILE or PGPASSWORD, never from the command line.\n"
    "  --writer ROLE   the writer's role (tst_writer)\n"
    "  --reader ROLE   the reader's role (tst_reader)\n"
    "Exit status: 0 done, 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = readOptions(args, {{"--writer", "--reader"}, {}}, error);
  if (!options) return usageError(initCommand, error, err);
  if (options->operands.size() != 1) return usageError(initCommand, "give one server target", err);
  const std::string& target = options->operands[0];
  // Any other engine is refused as a usage error before a store is touched; the target is echoed
  // in the form shownTarget gives it.
  if (results::parseTarget(target).engine != results::EngineKind::Postgres)
    return usageError(initCommand, results::shownTarget(target) + " is not a server target (an SQLite file needs no init)", err);
  results::pg::Roles roles;
  // A role not named on the command line keeps the value Roles starts with, so one option can be
  // given without the other.
  if (const auto w = options->value("--writer")) roles.writer = *w;
  if (const auto r = options->value("--reader")) roles.reader = *r;
  try {
    results::initialisePostgresStore(target, roles);
  } catch (const results::StoreError& e) {
    err << "tstres init: " << e.what() << "\n";
    return Errors;
  }
  // Reached only when the call above returned without a StoreError; it names the roles really
  // used, defaults included.
  out << "schema tst ready; writer " << roles.writer << " may insert, reader " << roles.reader << " may read\n";
  return Clean;
}

}  // namespace

const Command initCommand{"init", "init TARGET [--writer R --reader R] the schema and roles on a server", help,
                          run};

}  // namespace tstres
