// The values that identify a run and its test: a random run id, and the
// library file's digest.
#pragma once

#include <optional>
#include <string>

namespace results {

// A random (version 4) UUID from the system's random source, lower-case.
std::string newRunId();

// SHA-256 of the file's bytes in 64 lower-case hex digits; nothing when the
// file cannot be read or is not a regular file (a pipe would be read away
// from its reader, a device for ever).
std::optional<std::string> fileSha256(const std::string& path);

}  // namespace results
