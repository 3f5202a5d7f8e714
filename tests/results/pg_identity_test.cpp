// Who recorded a run is the server's word: each row is stamped with the
// session's own role, a run's later rows are taken only from the role that
// recorded its start, and --once counts only the caller's own runs. As one
// student's role every attempt on another student's runs is refused; as the
// reader every run shows the role that recorded it.
#include <gtest/gtest.h>

#include <string>

#include "pg_fixture.h"
#include "results/store.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
using results::OpenMode;

const std::string IdAnna = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdForged = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";
const std::string IdBegun = "2c6e3f5a-8d4b-4c0a-9e3f-4a5b6c7d8e9f";

std::string refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const results::StoreError& e) {
    return e.what();
  }
  return "<accepted>";
}

TEST(ServerIdentity, AStudentsRoleCannotWriteAsAnotherAndTheReaderSeesWhoRecordedEachRun) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  const test_support::PgLogin petrov(s.db, s.roles().writer);
  const auto anna = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  const auto other = results::openStore(petrov.target(), OpenMode::ReadWrite);

  // Anna's run, begun and not yet ended.
  const results::RunRecord run = sampleRun(IdAnna);
  anna->beginRun(run.header);
  anna->addAnswer(IdAnna, run.answers[0]);

  constexpr const char* Refused = "запуск записан другой ролью";
  EXPECT_EQ(refusal([&] { other->addAnswer(IdAnna, run.answers[1]); }), Refused);
  EXPECT_EQ(refusal([&] { other->endRun(IdAnna, *run.end); }), Refused) << "an end first, so hers is refused";
  EXPECT_EQ(refusal([&] { other->insertRun(run); }), Refused) << "her run completed by another";
  // Her own go on.
  for (std::size_t i = 1; i < run.answers.size(); ++i) anna->addAnswer(IdAnna, run.answers[i]);
  anna->endRun(IdAnna, *run.end);

  // A completed full-marks run under her login, by another role: it lands
  // as his, and her --once does not count it.
  results::RunRecord forged = sampleRun(IdForged, 179817880000);
  forged.header.librarySha256 = std::string(64, 'b');
  ASSERT_TRUE(other->insertRun(forged));
  const std::string sha(64, 'b');
  EXPECT_FALSE(anna->hasCompletedRun(sha, forged.header.testNumber, "ivanova", std::nullopt));
  results::RunHeader hers = begunRun(IdBegun, 179817890000).header;
  hers.librarySha256 = sha;
  EXPECT_TRUE(anna->beginRunOnce(hers, {false})) << "she may take the test: the run was not hers";
  EXPECT_TRUE(other->hasCompletedRun(sha, forged.header.testNumber, "ivanova", std::nullopt)) << "his own counts";

  // The column is not the writer's to set.
  EXPECT_EQ(test_support::pgRun(petrov.target(),
                                "INSERT INTO tst.run_starts (run_id, started_at, started_cs, login, host, "
                                "program_version, library_path, library_sha256, test_number, test_title, randomised, "
                                "random_count, time_limit_s, recorded_by) VALUES ('3d7f4a6b-9e5c-4d1b-8f4a-"
                                "5b6c7d8e9fa0', 'x', 0, 'ivanova', 'h', '1', 'p', 's', 1, 't', 0, 0, 0, '" +
                                    s.writer->name() + "')"),
            "");

  const std::string reader = s.reader->target();
  const auto recordedBy = [&](const std::string& id) {
    return test_support::pgValue(reader, "SELECT recorded_by FROM tst.runs WHERE run_id = '" + id + "'");
  };
  EXPECT_EQ(recordedBy(IdAnna), s.writer->name());
  EXPECT_EQ(recordedBy(IdForged), petrov.name());
  EXPECT_EQ(recordedBy(IdBegun), s.writer->name());
  EXPECT_EQ(recordedBy("3d7f4a6b-9e5c-4d1b-8f4a-5b6c7d8e9fa0"), petrov.name());
  EXPECT_EQ(test_support::pgValue(reader, "SELECT count(*) FROM tst.answers WHERE run_id = '" + IdAnna +
                                              "' AND recorded_by = '" + s.writer->name() + "'"),
            "3");
}

}  // namespace
