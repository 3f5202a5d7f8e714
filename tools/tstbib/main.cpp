// tstbib: writes, reads back, checks and tries the program's test libraries.
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tstbib::runTool(args, std::cout, std::cerr);
}
