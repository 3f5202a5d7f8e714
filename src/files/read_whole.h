// Reading a whole file a tool was named (a source, a table, a library): a
// named pipe is read as cat reads one, since a tool run by hand may be given
// `<(...)`; a directory is refused rather than read as empty.
#pragma once

#include <optional>
#include <string>

namespace files {

// The file's bytes; nothing when it cannot be opened or read, or is a
// directory.
std::optional<std::string> readWhole(const std::string& path);

}  // namespace files
