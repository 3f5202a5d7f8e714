#include "results/engine_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "results/store.h"
#include "version/version.h"

namespace results {

EngineModule::EngineModule(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw StoreError("не найден модуль базы данных");
  handle_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle_) throw StoreError("не загружен модуль базы данных");
  using Entry = const EngineTable* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle_.get(), EngineEntryName));
  table_ = entry ? entry() : nullptr;
  if (!table_ || table_->version != EngineTableVersion) throw StoreError("модуль базы данных другой версии");
  if (!table_->build || table_->build != version::buildIdentity())
    throw StoreError("модуль базы данных другой сборки");
}

void EngineModule::Close::operator()(void* handle) const { dlclose(handle); }

std::string engineModulePath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path() / ".." / TST_MODULE_DIR / EngineModuleName).lexically_normal().string();
}

const EngineTable& engines() {
  // One process-wide handle, made on first use and never closed: every Store
  // the module makes (the writer thread's among them) runs the module's code
  // until it is destroyed, and the dynamic loader's handles are process-wide
  // anyway, so no owner short of the process can say when unloading is safe.
  // Keeping it here also keeps openStore's signature for every caller.
  static const EngineModule* const module = new EngineModule(engineModulePath());
  return module->table();
}

}  // namespace results
