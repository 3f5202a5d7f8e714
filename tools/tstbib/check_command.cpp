#include "commands.h"

namespace tstbib {

int checkCommand(const Args&, std::ostream&, std::ostream& err) {
  err << "tstbib check: to come\n";
  return Errors;
}

int runCommand(const Args&, std::ostream&, std::ostream& err) {
  err << "tstbib run: to come\n";
  return Errors;
}

}  // namespace tstbib
