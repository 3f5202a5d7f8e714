// Stand-ins for the engine module, loaded by the tests as the program loads
// the real one. Built twice: one from another build (its identity is not the
// loader's), and one of this build whose store faults on the thread that
// opens it, as a bad pointer in an engine would.
#include "results/engine_table.h"
#include "version/version.h"

#include <sys/mman.h>

namespace {

std::unique_ptr<results::Store> openFaulting(const std::string&, results::OpenMode) {
  // The kernel's signal for a bad access, not one sent with raise(); a page
  // with no access rather than a null pointer, which the sanitizers would
  // report and end the program with their own status instead.
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
  return nullptr;
}

std::unique_ptr<results::Store> openFaultingServer(const std::string& target, results::OpenMode mode, std::stop_token) {
  return openFaulting(target, mode);
}

std::string fixedRunId() { return "0f3c2a9e-1b7d-4c55-9a61-3e8f0d2b7c14"; }

std::optional<std::string> noDigest(int) { return std::nullopt; }

}  // namespace

extern "C" __attribute__((visibility("default"))) const results::EngineTable* TST_RESULTS_ENGINE_ENTRY() {
#ifdef STAND_IN_OTHER_BUILD
  static const results::EngineTable Table{results::EngineTableVersion, "1.0 another build", &openFaulting,
                                          &openFaultingServer, nullptr, nullptr, &fixedRunId, &noDigest};
#else
  static const results::EngineTable Table{results::EngineTableVersion, version::buildIdentity().data(),
                                          &openFaulting, &openFaultingServer, nullptr, nullptr, &fixedRunId, &noDigest};
#endif
  return &Table;
}
