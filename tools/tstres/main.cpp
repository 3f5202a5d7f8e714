// tstres: lists, shows, exports and merges the runs results stores hold.
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tstres::runTool(args, std::cout, std::cerr);
}
