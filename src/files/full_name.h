// Full names: absolute POSIX paths with "." and ".." resolved. Names keep
// the spelling they were given; nothing is lower-cased.
#pragma once

#include <string>
#include <string_view>

#include "kit/types.h"
#include "files/file_system.h"

namespace files {

// The code page 866 form of a name read from the file system, for display
// (the other way is DiskPath::fromShown).
kit::Text shownName(std::string_view diskName);

// `name` (disk form) taken against the absolute directory `base`; an empty
// name gives `base` itself. Purely textual: links are not followed.
std::string fullPath(std::string_view name, std::string_view base);

// The parent of an absolute directory; "/" is its own parent.
std::string parentDirectory(std::string_view directory);
// The directory a file's path names it in: "." for a bare name.
std::string directoryOf(const std::string& file);
// Whether that directory takes new files (a file beside `file`).
bool directoryWritable(const std::string& file);

// A typed path whose components do not exist as spelt: each missing
// component that matches exactly one entry of its directory
// case-insensitively takes that entry's spelling (libraries copied from DOS
// carry names such as TST.BIB). When some component has no such match the
// path is returned as typed.
std::string matchTypedCase(const FileSystem& files, const std::string& path);

}  // namespace files
