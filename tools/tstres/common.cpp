#include "results/store_target.h"
#include "commands.h"

namespace tstres {

std::unique_ptr<results::Store> openForReading(const std::string& command, const std::string& target,
                                               std::ostream& err) {
  try {
    return results::openStore(target, results::OpenMode::ReadOnly);
  } catch (const results::StoreError& e) {
    err << "tstres " << command << ": " << results::shownTarget(target) << ": " << e.what() << "\n";
    return nullptr;
  }
}

int usageError(const Command& command, const std::string& reason, std::ostream& err) {
  err << "tstres " << command.name << ": " << reason << "\n" << command.help;
  return Errors;
}

}  // namespace tstres
