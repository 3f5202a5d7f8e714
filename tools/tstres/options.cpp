/*
 * Sorts a command's words into operands, valued options and flags, then turns the filter options
 * among them into a RunFilter. readOptions runs first and accepts only what the command's table
 * names, so a command that filters must put filterValueOptions and filterFlags into its table;
 * readFilter then just looks the names up. Both report a bad word by returning nothing and setting
 * error, which the caller prints.
 */
#include "options.h"

#include "dates.h"

namespace tstres {

// --attempt and --ending are read by readSelection (run_selection.h).
const std::set<std::string> filterValueOptions{"--test", "--respondent", "--login", "--since", "--until", "--attempt", "--ending"};
const std::set<std::string> filterFlags{"--incomplete"};

std::optional<std::string> Options::value(const std::string& name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<Options> readOptions(const Args& args, const OptionTable& table, std::string& error) {
  Options options;
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" is an operand, not an option.
    if (operandsOnly || a == "-" || !a.starts_with("-")) {
      options.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      operandsOnly = true;
      continue;
    }
    const auto eq = a.find('=');
    // Only the first '=' splits, so --test=a=b gives the value "a=b"; without one, eq is npos and
    // substr takes the whole word.
    const std::string name = a.substr(0, eq);
    // A flag written with '=' matches neither branch and ends as "no option".
    if (table.flags.contains(name) && eq == std::string::npos) {
      if (!options.flags.insert(name).second) return error = name + " is given twice", std::nullopt;
    } else if (table.withValue.contains(name)) {
      if (options.values.contains(name)) return error = name + " is given twice", std::nullopt;
      if (eq != std::string::npos) {
        options.values[name] = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next word is the value even when it starts with a dash, which is how "-o -" works.
        options.values[name] = args[++i];
      } else {
        return error = name + " needs a value", std::nullopt;
      }
    } else {
      return error = "no option " + a, std::nullopt;
    }
  }
  return options;
}

std::optional<results::RunFilter> readFilter(const Options& options, std::string& error) {
  results::RunFilter filter;
  filter.testTitle = options.value("--test");
  filter.respondent = options.value("--respondent");
  filter.login = options.value("--login");
  // Each tuple points at the field to fill, so both dates share one check and one message.
  for (const auto& [name, end, field] :
       {std::tuple{"--since", DayEnd::Start, &filter.since}, std::tuple{"--until", DayEnd::End, &filter.until}}) {
    if (const auto text = options.value(name)) {
      *field = parseDate(*text, end);
      if (!*field) {
        error = std::string(name) + " takes a date: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS[.ss]][Z|+HH:MM], not '" +
                *text + "'";
        return std::nullopt;
      }
    }
  }
  filter.incompleteOnly = options.flags.contains("--incomplete");
  return filter;
}

}  // namespace tstres
