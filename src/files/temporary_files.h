// The hidden files a writer keeps beside the file it writes: a new copy
// that is renamed over the old one, or the note of an append under way.
// Each is named after the file, its kind and the writer's process id:
// ".NAME.PID.XXXXXX" or ".NAME.KIND.PID.XXXXXX" in the file's directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

// The mkstemp pattern for a temporary of `target` (kind empty for the new
// copy of a whole-file replacement).
std::string temporaryPattern(const std::string& target, std::string_view kind);

// The temporaries of `target` of that kind which a writer that is gone left
// behind. Stale: the process named in it no longer runs, or the file was
// last changed more than a day ago (a reused process id; no write takes
// that long). Names of any other form are never touched.
std::vector<std::string> staleTemporaries(const std::string& target, std::string_view kind);

// Removes every stale temporary of that kind; what cannot be removed stays.
void removeStaleTemporaries(const std::string& target, std::string_view kind);

}  // namespace files
