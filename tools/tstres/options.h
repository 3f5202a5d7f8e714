// The words of one command: its operands, options with a value (--name VALUE
// or --name=VALUE) and flags, checked against what the command takes.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "results/store.h"

namespace tstres {

using Args = std::vector<std::string>;

struct OptionTable {
  std::set<std::string> withValue;  // e.g. "--test", "-o"
  std::set<std::string> flags;      // e.g. "--incomplete"
};

struct Options {
  std::vector<std::string> operands;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::optional<std::string> value(const std::string& name) const;
};

// Nothing, and the reason in `error`, for an option the command does not
// take, one given twice, or one without its value. "--" ends the options.
std::optional<Options> readOptions(const Args& args, const OptionTable& table, std::string& error);

// The filter options list and export share.
extern const std::set<std::string> filterValueOptions;
extern const std::set<std::string> filterFlags;
std::optional<results::RunFilter> readFilter(const Options& options, std::string& error);

}  // namespace tstres
