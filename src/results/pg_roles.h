// What tstres init gives the server engine: the classroom's two roles.
#pragma once

#include <string>

namespace results::pg {

// The roles of a classroom: the writer may only insert, the reader only
// read. Each is created (NOLOGIN, a group for the real logins) when missing.
struct Roles {
  std::string writer = "tst_writer";
  std::string reader = "tst_reader";
};

}  // namespace results::pg
