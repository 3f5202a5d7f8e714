/*
 * Both values are computed by the engine module behind engines(); the library file is opened here
 * and handed over as a descriptor.
 */
#include "results/run_identity.h"

#include <fcntl.h>

#include "files/open_regular.h"
#include "results/engine_module.h"

namespace results {

std::string newRunId() { return engines().newRunId(); }

std::optional<std::string> fileSha256(const std::string& path) {
  const files::OpenedFile opened = files::openRegular(path, O_RDONLY);
  if (!opened.ok()) return std::nullopt;
  return engines().fileSha256(opened.fd.get());
}

}  // namespace results
