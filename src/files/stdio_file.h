// A C stream owned by a scope.
#pragma once

#include <cstdio>
#include <memory>

#include "files/descriptor.h"

namespace files {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stream over the descriptor, which it then owns; null (the descriptor
// closed, errno set) when fdopen fails.
FilePtr streamOf(Descriptor fd, const char* mode);

}  // namespace files
