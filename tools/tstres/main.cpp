// tstres: lists, shows, exports, merges and sends the runs results stores
// hold, and watches a class's runs live.
#include <csignal>
#include <iostream>

#include "cli.h"
#include "watch/watch_command.h"
#include "results/sanitizer_suppressions.h"

int main(int argc, char** argv) {
  // Past a file-size limit (ulimit -f) a write fails with EFBIG, so -o FILE
  // stays as it was and the temporary file goes, instead of the signal
  // killing the tool mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  // Exports of many runs go to standard output; C++ streams alone need no
  // lock step with C's.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tstres::runTool(args, std::cout, std::cerr, tstres::commandsWithWatch());
}
