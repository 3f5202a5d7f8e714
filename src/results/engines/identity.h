// The module's side of the run identity: the UUID and the SHA-256 digest.
#pragma once

#include <optional>
#include <string>

namespace results::engines {

std::string newRunId();
std::optional<std::string> fileSha256(int fd);

}  // namespace results::engines
