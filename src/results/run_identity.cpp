/*
 * Forwards run id creation and file hashing to what engines() returns.
 */
#include "results/run_identity.h"

#include "results/engine_module.h"

namespace results {

std::string newRunId() { return engines().newRunId(); }

std::optional<std::string> fileSha256(const std::string& path) { return engines().fileSha256(path); }

}  // namespace results
