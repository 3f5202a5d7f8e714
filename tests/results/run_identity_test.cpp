// The values that identify a run and its library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>

#include "results/run_identity.h"
#include "support/temp_directory.h"

namespace {

// Checks the form and uniqueness of new run ids, and the digest of a file against known SHA-256
// values. Ids are matched whole against the version 4 layout, then gathered in a set whose size
// falls below 100 if one repeats.
TEST(RunIdentity, RunIdsAreRandomVersionFourUuids) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = results::newRunId();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(RunIdentity, TheLibraryDigestIsSha256OfTheWholeFile) {
  test_support::TempDirectory dir("tstsha");
  const std::string small = dir.path("abc"), large = dir.path("large");
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is hashed.
  std::ofstream(small) << "abc";
  // Past the reading block, so that every block counts.
  std::ofstream(large) << std::string(200000, 'a');
  EXPECT_EQ(results::fileSha256(small), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(results::fileSha256(large), "2287d207f24a941ff3b56c04c8a25ad56b63e3023207b3bb5b4ac0c9869d74be");
  // A file that cannot be read gives no digest at all, not the digest of empty input.
  EXPECT_FALSE(results::fileSha256(dir.path("missing")));
}

// What stands at the library's path when the digest is taken may no longer be
// the file the run read: a named pipe nobody writes would hold the run's end
// for ever, a device would be read for ever. Neither is a library.
TEST(RunIdentity, APipeOrADeviceHasNoDigestAndIsNotWaitedFor) {
  test_support::TempDirectory dir("tstsha");
  const std::string pipe = dir.path("pipe.bib");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(results::fileSha256(pipe));
  EXPECT_FALSE(results::fileSha256("/dev/zero"));
  EXPECT_FALSE(results::fileSha256(dir.root()));
}

}  // namespace
