// The engine module's loader: the built module loads and gives its table;
// whatever is not that module is refused with a reason in words.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "results/engine_module.h"
#include "support/temp_directory.h"

namespace {

std::string refusal(const std::string& path) {
  try {
    results::EngineModule module(path);
    return "";
  } catch (const results::StoreError& e) {
    return e.what();
  }
}

// The shared object that holds a symbol: a real library without the entry point.
std::string libraryOf(void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

TEST(EngineModule, TheBuiltModuleIsFoundNextToTheProgramAndGivesTheEngines) {
  const results::EngineModule module(results::engineModulePath());
  EXPECT_EQ(module.table().version, results::EngineTableVersion);
  EXPECT_NE(module.table().openSqlite, nullptr);
  EXPECT_EQ(module.table().newRunId().size(), 36u);
}

TEST(EngineModule, WhatIsNotTheModuleIsRefusedWithAReason) {
  test_support::TempDirectory dir;
  std::ofstream(dir.path("text.so")) << "not a shared object\n";
  const std::string sqlite = libraryOf(reinterpret_cast<void*>(&sqlite3_libversion));
  ASSERT_FALSE(sqlite.empty());
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.path("missing.so"), "не найден модуль базы данных"},
      {dir.path(""), "не найден модуль базы данных"},
      {dir.path("text.so"), "не загружен модуль базы данных"},
      {sqlite, "модуль базы данных другой версии"},
      {TST_STAND_IN_MODULES "/stand-in-other_build.so", "модуль базы данных другой сборки"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.path), c.reason) << c.path;
  // One of this very build loads.
  EXPECT_EQ(refusal(TST_STAND_IN_MODULES "/stand-in-faulting.so"), "");
}

}  // namespace
