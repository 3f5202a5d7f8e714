// A results server that cannot take a run, under the real program: the run
// completes, the results file is written, the run is kept whole in the local
// spool and the log says both, and the run reaches the server exactly once,
// by the next start of the program or by tstres flush.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "results/pg_store.h"
#include "results/spool.h"
#include "results/store.h"
#include "results/store_writer.h"
#include "results_e2e_fixture.h"
#include "sample_run.h"
#include "support/pg_relay.h"
#include "support/postgres.h"

namespace {

using namespace e2e::sample;
namespace fs = std::filesystem;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A TCP port on this machine that accepts (the backlog completes the
// handshake) and never answers: a server gone quiet. No traffic leaves
// the machine.
class SilentPort {
 public:
  SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 8);
  }
  ~SilentPort() { ::close(fd_); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

class ServerFaults;

struct Fault {
  const char* name;
  void (*before)(ServerFaults&);   // before the program starts
  void (*midRun)(ServerFaults&);   // once the run's start and first answer landed
  void (*mend)(ServerFaults&);     // after the run
  const char* reason;
  bool kept;                        // in the spool after the run
  bool nextStartDelivers;          // else tstres flush to the server does
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

// Public: the table's steps reach into it.
class ServerFaults : public ResultsEndToEnd, public ::testing::WithParamInterface<Fault> {
 public:
  void SetUp() override {
    ResultsEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(test_support::pgRun(test_support::pgTarget(server.dir(), "postgres"), "CREATE DATABASE results"), "");
    results::initialisePostgresStore(admin(), {});
    ASSERT_EQ(test_support::pgRun(admin(), "CREATE ROLE student LOGIN PASSWORD 'right' IN ROLE tst_writer"), "");
    password("right");
    options.environment["PGPASSFILE"] = dir + "/pgpass";
    options.environment["XDG_STATE_HOME"] = dir + "/state";
    target = "host=" + server.dir() + " port=5432 dbname=results user=student";
  }

  std::string workDir() const { return dir; }
  std::string admin() const { return test_support::pgTarget(server.dir(), "results"); }
  std::string spool() const { return dir + "/state/tst/spool"; }

  // The password the program finds through PGPASSFILE.
  void password(const std::string& word) {
    const std::string file = dir + "/pgpass";
    std::ofstream(file) << "*:*:*:student:" << word << "\n";
    ::chmod(file.c_str(), 0600);
  }

  std::vector<fs::path> spooled() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(spool(), ec))
      if (e.path().extension() == ".run") files.push_back(e.path());
    return files;
  }

  // Each run as the server reads it back: stamped with the role that sent it.
  static results::RunRecord sentByStudent(results::RunRecord run) {
    run.header.recordedBy = "student";
    return run;
  }

  std::vector<results::RunRecord> onServer() const {
    std::vector<results::RunRecord> runs;
    results::openStore(admin(), results::OpenMode::ReadOnly)
        ->forEachRun({}, [&](const results::RunRecord& r) { runs.push_back(r); });
    return runs;
  }

  bool landed(const char* sql) const { return test_support::pgValue(admin(), sql) != "0"; }

  // Starts and leaves the program: its start sends the spool.
  void startAndLeave() {
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
    leaveByAltX(s);
  }

  std::string flush(const std::vector<std::string>& args) {
    std::vector<std::string> all{"flush"};
    all.insert(all.end(), args.begin(), args.end());
    e2e::PtySession s(e2e::binPath("tstres"), all, options);
    const auto status = s.waitExit();
    EXPECT_TRUE(status.has_value()) << s.dump();
    return s.row(1);
  }

  // A session of the administrator's that locks the run's later tables.
  void lockTables() {
    lock = std::make_unique<test_support::HeldLock>(admin(), "LOCK TABLE tst.answers, tst.run_ends IN ACCESS EXCLUSIVE MODE");
  }

  test_support::PrivateServer server;
  std::string target;
  SilentPort silent;
  test_support::PgRelay relay{server.dir()};
  std::unique_ptr<test_support::HeldLock> lock;
};

// How long the program may wait for the store after the result: the
// writer's bound, and what a busy machine adds.
constexpr auto AfterTheResult = results::StoreWriter::Patience + std::chrono::seconds(2);

const Fault Faults[] = {
    {"the server down at the start", [](ServerFaults& f) { ASSERT_TRUE(f.server.stop()); }, nullptr,
     [](ServerFaults& f) { ASSERT_TRUE(f.server.restart()); }, "сервер недоступен", true, true},
    {"the server stopped in the middle of a run", nullptr, [](ServerFaults& f) { ASSERT_TRUE(f.server.stop()); },
     [](ServerFaults& f) { ASSERT_TRUE(f.server.restart()); }, "связь с сервером потеряна", true,
     true},
    // A crash or power cut of the server: libpq gives no SQLSTATE, and the
    // reason is still the lost connection, never an empty refusal.
    {"the server stopped at once in the middle of a run", nullptr,
     [](ServerFaults& f) { ASSERT_TRUE(f.server.stopAtOnce()); },
     [](ServerFaults& f) { ASSERT_TRUE(f.server.restart()); }, "связь с сервером потеряна", true, true},
    {"a wrong password", [](ServerFaults& f) { f.password("wrong"); }, nullptr,
     [](ServerFaults& f) { f.password("right"); }, "сервер отказал во входе", true, true},
    {"a network target that does not answer",
     [](ServerFaults& f) {
       f.target = "host=127.0.0.1 port=" + std::to_string(f.silent.port()) +
                  " dbname=results user=student connect_timeout=2";
     },
     nullptr, nullptr, "сервер не ответил вовремя", true, false},
    {"the spool directory not writable",
     [](ServerFaults& f) {
       ASSERT_TRUE(f.server.stop());
       fs::create_directories(f.workDir() + "/state");
       std::ofstream(f.workDir() + "/state/tst") << "a file where the spool's directory would be";
     },
     nullptr, [](ServerFaults& f) { ASSERT_TRUE(f.server.restart()); },
     "сервер недоступен", false, true},
    {"a relay that holds every reply after the login",
     [](ServerFaults& f) { f.target = "host=127.0.0.1 port=" + std::to_string(f.relay.port()) + " dbname=results user=student"; },
     [](ServerFaults& f) { f.relay.hold(); }, nullptr, "сервер не ответил вовремя", true, false},
    {"a table locked by another session", nullptr, [](ServerFaults& f) { f.lockTables(); },
     [](ServerFaults& f) { f.lock.reset(); }, "сервер не ответил вовремя", true, true},
};

TEST_P(ServerFaults, TheRunCompletesIsKeptLocallyAndLandsOnceLater) {
  const Fault& f = GetParam();
  if (f.before) f.before(*this);
  if (HasFatalFailure()) return;
  {
    e2e::PtySession s(e2e::binPath("tst"), {"--results-db", target, "--respondent", "Иванова Анна"}, options);
    startTheRun(s);
    if (HasFatalFailure()) return;
    if (f.midRun) {
      // The run's row is on the server; then the server goes.
      ASSERT_TRUE(s.waitFor([&] { return landed("SELECT count(*) FROM tst.runs"); })) << s.dump();
      f.midRun(*this);
      if (HasFatalFailure()) return;
    }
    answerEveryQuestion(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return resultShown(s); })) << s.dump();
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
    const auto result = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.waitForText(std::string("Результат не записан в базу данных: ") + f.reason,
                              std::chrono::seconds(20)))
        << s.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - result, AfterTheResult) << "the store is waited for a bounded time";
    // The line after it, which may be drawn a moment later.
    ASSERT_TRUE(s.waitForText(f.kept ? "Результат сохранён локально и будет отправлен позже"
                                     : "Результат не сохранён и локально"))
        << s.dump();
    leaveByAltX(s);
  }
  EXPECT_EQ(bytesOf(dir + "/tstout.txt"), resultsFileText());
  const auto files = spooled();
  ASSERT_EQ(files.size(), f.kept ? 1u : 0u);
  if (f.mend) f.mend(*this);
  if (HasFatalFailure()) return;
  if (!f.kept) {
    startAndLeave();
    EXPECT_TRUE(onServer().empty());
    return;
  }
  const std::string keptText = bytesOf(files[0]);
  const auto kept = results::parseSpoolText(keptText);
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->run.end) << "kept whole, to its end";
  EXPECT_EQ(kept->run.end->ending, results::Ending::End);
  EXPECT_EQ(kept->run.header.respondent, "Иванова Анна");

  const std::string reachable = "host=" + server.dir() + " port=5432 dbname=results user=student";
  startAndLeave();
  if (HasFatalFailure()) return;
  if (f.nextStartDelivers) {
    EXPECT_TRUE(spooled().empty()) << "sent by the start";
  } else {
    EXPECT_EQ(spooled().size(), 1u) << "its target still does not answer";
    EXPECT_EQ(flush({reachable}), "1 runs sent, 0 already there, 0 kept");
    EXPECT_TRUE(spooled().empty());
  }
  // The same run in the spool again (restored from a backup, or a flush
  // cut off after its commit): recognised by its run id, nothing added.
  std::ofstream(files[0], std::ios::binary) << keptText;
  EXPECT_EQ(flush({reachable}), "0 runs sent, 1 already there, 0 kept");
  const auto runs = onServer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], sentByStudent(kept->run));
}

// An end request while the program waits for a stalled store ends it at
// once, the terminal given back and the run kept whole for a later flush.
class StoreStalls : public ServerFaults {};
// The rows whose fault stalls the store, by name: a row added to the table
// above must not shift another fault in here.
const Fault& rowNamed(std::string_view name) {
  for (const Fault& f : Faults)
    if (name == f.name) return f;
  std::abort();  // a name below that is not in the table
}
const Fault Stalls[] = {rowNamed("a relay that holds every reply after the login"),
                        rowNamed("a table locked by another session")};

TEST_P(StoreStalls, AnEndRequestWhileTheStoreStallsEndsTheProgramAtOnceWithTheRunKept) {
  const Fault& f = GetParam();
  if (f.before) f.before(*this);
  {
    e2e::PtySession s(e2e::binPath("tst"), {"--results-db", target, "--respondent", "Иванова Анна"}, options);
    startTheRun(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return landed("SELECT count(*) FROM tst.runs"); })) << s.dump();
    f.midRun(*this);
    answerEveryQuestion(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return resultShown(s); })) << s.dump();
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
    s.signal(SIGTERM);
    const auto status = s.waitExit(std::chrono::seconds(1));
    ASSERT_TRUE(status.has_value()) << "ended within a second of SIGTERM\n" << s.dump();
    EXPECT_TRUE(s.ttyModesRestored());
  }
  const auto files = spooled();
  ASSERT_EQ(files.size(), 1u);
  const auto kept = results::parseSpoolText(bytesOf(files[0]));
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->run.end) << "kept whole, to its end";
  if (f.mend) f.mend(*this);
  relay.release();
  EXPECT_EQ(flush({"host=" + server.dir() + " port=5432 dbname=results user=student"}),
            "1 runs sent, 0 already there, 0 kept");
  const auto runs = onServer();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], sentByStudent(kept->run));
}

// The test's name from the fault's.
std::string nameOf(const ::testing::TestParamInfo<Fault>& param) {
  std::string name;
  bool upper = true;
  for (const char* c = param.param.name; *c; ++c) {
    const auto ch = static_cast<unsigned char>(*c);
    if (std::isalnum(ch)) name += static_cast<char>(upper ? std::toupper(ch) : ch);
    upper = !std::isalnum(ch);
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFaults, ::testing::ValuesIn(Faults), nameOf);
INSTANTIATE_TEST_SUITE_P(Stalls, StoreStalls, ::testing::ValuesIn(Stalls), nameOf);

}  // namespace
