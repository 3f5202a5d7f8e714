/*
 * Implements the `retake` command: it checks the two operands, opens the store for writing and
 * asks it to record a retake for the given run. A failure at any of these steps returns before the
 * success line is printed.
 */
#include <pwd.h>
#include <unistd.h>

#include "commands.h"
#include "results/local_time.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres retake DB RUN_ID\n"
    "Lets the student of the run RUN_ID take its test again under tst --once:\n"
    "every run of that test by the run's login and name begun until now stops\n"
    "counting. The retake is recorded (who granted it, when); no run is changed\n"
    "or deleted. On a server, run it as the database's owner.\n"
    "Exit status: 0 recorded, 2 errors (no such run, a store that refuses).\n";

// Falls back to the numeric user id when the account has no passwd entry, so a grant still carries
// some name.
std::string whoGrants() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return std::to_string(::getuid());
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  // An empty result means the arguments could not be read, and `error` then holds the reason for
  // the usage message.
  const auto options = readOptions(args, {{}, {}}, error);
  if (!options) return usageError(retakeCommand, error, err);
  if (options->operands.size() != 2) return usageError(retakeCommand, "give DB and RUN_ID", err);
  const std::string& target = options->operands[0];
  const std::string& runId = options->operands[1];
  std::unique_ptr<results::Store> store;
  try {
    store = results::openStore(target, results::OpenMode::ReadWrite);
  } catch (const results::StoreError& e) {
    err << "tstres retake: " << target << ": " << e.what() << "\n";
    return Errors;
  }
  // The moment and the granter are taken here, not from the command line. False is reported as an
  // unknown run.
  if (!store->grantRetake({runId, results::localNow(), whoGrants()})) {
    err << "tstres retake: " << target << ": no run " << runId << "\n";
    return Errors;
  }
  out << runId << ": retake recorded\n";
  return Clean;
}

}  // namespace

// The one name visible outside this file; `run` also passes it to usageError.
const Command retakeCommand{"retake", "retake DB RUN_ID                  let a run's student take its test again",
                            help, run};

}  // namespace tstres
