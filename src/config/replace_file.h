// Replacing a file whole: the new contents go to a file beside it, which is
// then renamed over it, so a failure at any point leaves the old file as it
// was and no half-written one behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace config {

// `path` in the file system's form. A symbolic link is followed, so the file
// it points to is replaced and the link stays. An existing file that may not
// be written is refused, as writing it in place would be. Every failure is a
// run-time error (kit::RunTimeError).
void replaceFile(const std::string& path, std::string_view contents);

// The same, for contents too large to hold at once: `write` puts them into
// the descriptor it is given and returns false, errno set, when that fails.
using ContentWriter = std::function<bool(int fd)>;
// Where no file can be made beside an existing one (its directory is
// read-only), `InPlace::WhenDirectoryIsClosed` writes the file where it is,
// as a plain rewrite would; by default that is the run-time error.
enum class InPlace { Never, WhenDirectoryIsClosed };
void replaceFile(const std::string& path, const ContentWriter& write,
                 InPlace inPlace = InPlace::Never);

// Writes all bytes to a descriptor; false, errno set, when that fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace config
