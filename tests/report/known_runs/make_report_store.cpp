// make_report_store LIBRARY.bib STORE COUNT SEED: a fresh store of COUNT
// known runs of the library's tests, put in with the store's insertRun.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "known_runs.h"
#include "results/store.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_report_store LIBRARY.bib STORE COUNT SEED\n";
    return 2;
  }
  int count = 0;
  std::uint32_t seed = 0;
  const std::string countText = argv[3], seedText = argv[4];
  if (std::from_chars(countText.data(), countText.data() + countText.size(), count).ec != std::errc{} ||
      std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed).ec != std::errc{}) {
    std::cerr << "make_report_store: COUNT and SEED are numbers\n";
    return 2;
  }
  try {
    const auto library = knownruns::readLibrary(argv[1]);
    std::filesystem::remove(argv[2]);
    const auto store = results::openStore(argv[2], results::OpenMode::ReadWrite);
    for (const auto& run : knownruns::makeRuns(library, count, seed)) store->insertRun(run);
  } catch (const std::exception& e) {
    std::cerr << "make_report_store: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
