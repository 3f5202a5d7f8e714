/*
 * Dispatches a command line: the first argument picks help, the version or a command from the
 * given table, and the remaining arguments go to that command's run, whose result is returned as
 * the status. The help text is built from the same table, so a command listed there is both found
 * and shown. Requested text goes to out, and messages about failures go to err.
 */
#include "cli.h"

#include <stdexcept>

#include "report_command.h"
#include "version/version.h"

namespace tstres {
namespace {

std::string toolHelp(const std::vector<const Command*>& commands) {
  std::string text =
      "usage: tstres COMMAND [ARGUMENTS]\n"
      "Lists, shows, exports and merges the runs a results store of tst holds,\n"
      "sends runs to a server and prepares one.\n"
      "\n"
      "commands:\n";
  for (const Command* c : commands) text += std::string("  ") + c->synopsis + "\n";
  text += "  help [COMMAND]                    this text, or a command's\n"
          "\n"
          "DB is a results store as tst --results-db names it: an SQLite file, or a\n"
          "PostgreSQL server (a postgresql:// URI or a libpq keyword string such as\n"
          "\"host=db.school dbname=results\"). Every command takes --help; --version\n"
          "shows the version. See tstres(1), docs/tstres.md and docs/server.md.\n";
  return text;
}

const Command* find(const std::vector<const Command*>& commands, const std::string& name) {
  for (const Command* c : commands) {
    if (name == c->name) return c;
  }
  return nullptr;
}

}  // namespace

// Built on first use and kept for the rest of the program; the order here is the order in the help
// text.
const std::vector<const Command*>& commandTable() {
  static const std::vector<const Command*> table{
      &listCommand,
      &showCommand,
      &exportCommand,
      &mergeCommand,
      &reportCommand,
      &statsCommand,
      &normsCommand,
      &pushCommand,
      &flushCommand,
      &initCommand,
      &retakeCommand,
  };
  return table;
}

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::vector<const Command*>& commands) {
  // No arguments at all is a mistake, so the help goes to err with the status Errors; when asked
  // for, it goes to out with Clean.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << toolHelp(commands);
    return args.empty() ? Errors : Clean;
  }
  const std::string& name = args[0];
  if (name == "--version") {
    out << "tstres " << version::programVersion() << "\n";
    return Clean;
  }
  if (name == "help") {
    if (args.size() < 2) return out << toolHelp(commands), Clean;
    const Command* c = find(commands, args[1]);
    if (!c) return err << "tstres: no command '" << args[1] << "'\n", Errors;
    out << c->help;
    return Clean;
  }
  const Command* command = find(commands, name);
  if (!command) {
    err << "tstres: no command '" << name << "'; try tstres --help\n";
    return Errors;
  }
  const Args rest(args.begin() + 1, args.end());
  // Help wins wherever it stands among the arguments, and the command does not run. The search
  // stops at "--", so with "-- --help" the command itself receives both words.
  for (const std::string& a : rest) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return out << command->help, Clean;
  }
  try {
    return command->run(rest, out, err);
  } catch (const std::exception& e) {
    // A store that fails half-way (a damaged file, a disk error) or an
    // output that cannot be written: the reason, and nothing half-written.
    err << "tstres " << name << ": " << e.what() << "\n";
    return Errors;
  }
}

}  // namespace tstres
