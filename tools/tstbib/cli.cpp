/*
 * Picks a command from the first argument and hands the remaining ones to its function, whose
 * return value becomes the exit status. Help and version requests are answered here, before any
 * command runs. Results go to out, complaints about usage to err.
 */
#include "cli.h"

#include <map>

#include "commands.h"
#include "help.h"
#include "version/version.h"

namespace tstbib {

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using Command = int (*)(const Args&, std::ostream&, std::ostream&);
  static const std::map<std::string, Command> commands{
      {"build", buildCommand}, {"dump", dumpCommand}, {"list", listCommand},
      {"check", checkCommand}, {"run", runCommand}, {"preview", previewCommand},
      {"import", importCommand}, {"table", tableCommand}};
  // The empty test comes first, so args[0] is read only when it exists.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << helpText("");
    // A bare call is a usage error: help on err, status 2.
    return args.empty() ? Errors : Clean;
  }
  const std::string& name = args[0];
  if (name == "--version") {
    out << "tstbib " << version::programVersion() << "\n";  // one version with the program
    return Clean;
  }
  if (name == "help") {
    const std::string topic = args.size() > 1 ? args[1] : "";
    const std::string text = helpText(topic);
    // Empty text marks an unknown topic.
    if (text.empty()) {
      err << "tstbib: no command '" << topic << "'\n";
      return Errors;
    }
    out << text;
    return Clean;
  }
  const auto it = commands.find(name);
  if (it == commands.end()) {
    err << "tstbib: no command '" << name << "'; try tstbib --help\n";
    return Errors;
  }
  const Args rest(args.begin() + 1, args.end());
  // A help flag in any position wins: "build x -h" builds nothing.
  for (const std::string& a : rest) {
    if (a == "--help" || a == "-h") {
      out << helpText(name);
      return Clean;
    }
  }
  return it->second(rest, out, err);
}

}  // namespace tstbib
