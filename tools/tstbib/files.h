// Whole-file reading and a safe whole-file writing for the tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/types.h"

namespace tstbib {

std::optional<std::string> readWholeFile(const std::string& path);

// The file layer's whole-file replacement: a unique new file beside `path`,
// flushed and renamed over it with the old file's mode, so a failed write
// leaves an existing file as it was. False with `error` set.
bool writeWholeFile(const std::string& path, const std::vector<kit::Byte>& bytes, std::string& error);

}  // namespace tstbib
