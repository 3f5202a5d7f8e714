// The words of a command: operands, options with values, flags, filters.
#include <gtest/gtest.h>

#include "options.h"

namespace tstres {
namespace {

// Follows a command's words through two steps: readOptions sorts them by this table into operands,
// values and flags, then readFilter reads the dates and titles out of that result. Both give
// something false on a mistake and leave the reason in error. The table's first list holds options
// that take a value, the second flags that take none.
const OptionTable table{{"--test", "--since", "--until", "-o"}, {"--incomplete"}};

TEST(ReadOptions, OperandsValuesAndFlagsInAnyOrder) {
  std::string error;
  // The bare -- is dropped and the words after it are operands, whatever they begin with.
  const auto o = readOptions({"a.db", "--test", "Утро", "--incomplete", "-o=out.csv", "--", "--odd.db", "-"},
                             table, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->operands, (std::vector<std::string>{"a.db", "--odd.db", "-"}));
  EXPECT_EQ(o->value("--test"), "Утро");
  EXPECT_EQ(o->value("-o"), "out.csv");
  EXPECT_EQ(o->value("--since"), std::nullopt);
  EXPECT_TRUE(o->flags.contains("--incomplete"));
}

TEST(ReadOptions, MistakesAreNamed) {
  struct Case {
    Args args;
    const char* error;
  };
  // A value counts as given whether it follows as a word or after =, so the two forms together are
  // a repeat. A flag with = is refused with its whole word in the message.
  const Case cases[] = {
      {{"a.db", "--tset", "x"}, "no option --tset"},
      {{"a.db", "--test"}, "--test needs a value"},
      {{"--test", "x", "--test=y"}, "--test is given twice"},
      {{"--incomplete", "--incomplete"}, "--incomplete is given twice"},
      {{"--incomplete=yes"}, "no option --incomplete=yes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(readOptions(c.args, table, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ReadFilter, FiltersFromOptionsAndABadDateRefused) {
  std::string error;
  auto o = readOptions({"--test", "Утро", "--since", "2026-12-25T00:00Z", "--until", "2026-12-25T12:00Z",
                        "--incomplete"},
                       table, error);
  ASSERT_TRUE(o);
  const auto f = readFilter(*o, error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->testTitle, "Утро");
  EXPECT_FALSE(f->respondent);
  // Timestamps count centiseconds, so an hour is 360000 and noon is midnight plus 12 of them; the
  // second field is the offset in minutes, 0 for Z.
  EXPECT_EQ(f->since, (results::Timestamp{179815680000, 0}));
  EXPECT_EQ(f->until, (results::Timestamp{179815680000 + 12 * 360000, 0}));
  EXPECT_TRUE(f->incompleteOnly);

  // readOptions does not look into values, so the bad date passes here and is refused by
  // readFilter.
  o = readOptions({"--until", "25.12.2026"}, table, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(readFilter(*o, error));
  EXPECT_NE(error.find("--until takes a date: YYYY-MM-DD"), std::string::npos) << error;
}

}  // namespace
}  // namespace tstres
