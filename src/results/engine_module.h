// Loads the engine module (tst-results-engines.so) and holds its handle.
#pragma once

#include <memory>
#include <string>

#include "results/engine_table.h"

namespace results {

inline constexpr const char* EngineModuleName = "tst-results-engines.so";

// The module at `path`, open while this lives. Throws StoreError with a short
// reason when it is missing, cannot be loaded or is of another version.
class EngineModule {
 public:
  explicit EngineModule(const std::string& path);
  const EngineTable& table() const { return *table_; }

 private:
  struct Close {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Close> handle_;
  const EngineTable* table_ = nullptr;
};

// Where the running program's module is: <dir of /proc/self/exe>/../ and the
// module directory (lib/<multiarch>/tst), which is build/lib/<multiarch>/tst
// for build/{bin,tests,bench,fuzz} and <prefix>/lib/<multiarch>/tst for
// <prefix>/bin.
std::string engineModulePath();

// The process's module, loaded on first use. Throws StoreError.
const EngineTable& engines();

}  // namespace results
