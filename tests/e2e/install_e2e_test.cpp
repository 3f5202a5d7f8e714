// `cmake --install` into a fresh prefix: the files land where a user looks
// for them, and the installed program runs on the installed sample library.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "pty_harness.h"
#include "results/store.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// One install per test run: `cmake --install` also writes its manifest into
// the build tree, which two installs at once would both write.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tstinstallXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    prefix = root / "usr";
    const std::string command = quoted(TST_CMAKE_COMMAND) + " --install " + quoted(TST_BUILD_DIR) +
                                " --prefix " + quoted(prefix.string()) + " >" +
                                quoted((root / "install.log").string()) + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(root / "install.log");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }

  fs::path root, prefix;
  void expectFilesInPlace() const;
  void runInstalledProgram() const;
  void runInstalledTool() const;

  // An installed tool (tstbib unless named) with arguments: its exit status and standard output.
  std::pair<int, std::string> tool(const std::string& args, const std::string& name = "tstbib") const {
    const std::string out = (root / "tool.out").string();
    const std::string command = quoted((prefix / "bin" / name).string()) + " " + args + " >" + quoted(out);
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out)};
  }
};

void InstalledTree::expectFilesInPlace() const {
  const fs::path program = prefix / "bin/tst";
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_EQ(readAll(prefix / "share/tst/tst.bib"), readAll(TST_SAMPLE_LIBRARY));
  // Compressed as Debian wants manual pages: the gzip magic number.
  EXPECT_TRUE(readAll(prefix / "share/man/man1/tst.1.gz").starts_with("\x1f\x8b"));
  for (const char* tool : {"tstbib", "tstres"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / tool)) << tool;
    EXPECT_TRUE(readAll(prefix / "share/man/man1" / (std::string(tool) + ".1.gz")).starts_with("\x1f\x8b")) << tool;
  }
  // Each page names the sample library where this prefix put it.
  for (const char* page : {"tst.1.gz", "tstbib.1.gz"}) {
    const fs::path text = root / (std::string(page) + ".txt");
    const std::string command = "gzip -dc " + quoted((prefix / "share/man/man1" / page).string()) + " >" +
                                quoted(text.string());
    ASSERT_EQ(std::system(command.c_str()), 0) << page;
    std::string roff = readAll(text);
    const std::string sample = (prefix / "share/tst/tst.bib").string();
    EXPECT_NE(roff.find(sample), std::string::npos) << page;
    for (auto at = roff.find(sample); at != std::string::npos; at = roff.find(sample)) roff.erase(at, sample.size());
    EXPECT_EQ(roff.find("/usr/share/tst"), std::string::npos) << page << " names another place";
  }
  for (const char* doc : {"README.md", "copyright", "changelog.gz", "docs/README.md", "docs/shell.md",
                          "docs/packaging.md", "docs/authoring.md", "docs/tstres.md"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/tst" / doc)) << doc;
  }
}

// The installed tst, on a copy of the installed sample, lists its tests and ends.
void InstalledTree::runInstalledProgram() const {
  const fs::path work = root / "work";
  fs::create_directory(work);
  fs::copy_file(prefix / "share/tst/tst.bib", work / "tst.bib");
  e2e::PtyOptions options;
  options.workingDirectory = work.string();
  e2e::PtySession s((prefix / "bin/tst").string(), {}, options);
  // The about window after the splash, then the library prompt.
  ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                        std::chrono::seconds(20)))
      << s.dump();
  s.send(" ");
  ASSERT_TRUE(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; })) << s.dump();
  s.send(e2e::keys::Enter);
  // The test command lists the sample's titles.
  ASSERT_TRUE(s.waitForText("Выбор тестов")) << s.dump();
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitForText("Загрузка    теста")) << s.dump();
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.contains("Столицы") && s.contains("Ваш характер"); })) << s.dump();
  EXPECT_TRUE(s.contains("Файл " + work.string() + "/tst.bib успешно загружен в систему")) << s.dump();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitFor([&] { return !s.contains("Столицы"); })) << s.dump();
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
  s.send("y");
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s.normalMode());
}

// The installed tstbib answers --help and --version and lists the installed sample;
// the installed tstres answers --help and --version and lists a store.
void InstalledTree::runInstalledTool() const {
  const auto [resHelpStatus, resHelp] = tool("--help", "tstres");
  EXPECT_EQ(resHelpStatus, 0);
  EXPECT_TRUE(resHelp.starts_with("usage: tstres COMMAND")) << resHelp;
  EXPECT_EQ(tool("--version", "tstres"), std::make_pair(0, std::string("tstres 1.0\n")));
  // The installed tstres opens a store through the installed engine module.
  EXPECT_TRUE(fs::is_regular_file(prefix / TST_MODULE_DIR / "tst-results-engines.so"));
  const std::string db = (root / "r.db").string();
  results::openStore(db, results::OpenMode::ReadWrite);
  EXPECT_EQ(tool("list " + quoted(db), "tstres").first, 0);
  const auto [helpStatus, help] = tool("--help");
  EXPECT_EQ(helpStatus, 0);
  EXPECT_TRUE(help.starts_with("usage: tstbib COMMAND")) << help;
  EXPECT_EQ(tool("--version"), std::make_pair(0, std::string("tstbib 1.0\n")));
  const auto [listStatus, listing] = tool("list " + quoted((prefix / "share/tst/tst.bib").string()));
  EXPECT_EQ(listStatus, 0);
  for (const char* title : {"Режим дня", "Ваш характер", "Столицы", "Что вы за путешественник?",
                            "Знаток пословиц"}) {
    EXPECT_NE(listing.find(title), std::string::npos) << title << "\n" << listing;
  }
}

TEST_F(InstalledTree, HoldsTheFilesAndTheInstalledProgramsRunOnTheInstalledSample) {
  expectFilesInPlace();
  runInstalledProgram();
  runInstalledTool();
}

}  // namespace
