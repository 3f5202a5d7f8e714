// The load and save of whole configuration files: what the log window
// shows, what lands in the slots, what is written, and that a failed save
// leaves the old file whole.
#include "config/config_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "config/config_dir.h"
#include "config/config_format.h"
#include "kit/headless/headless_kit.h"
#include "kit/runtime_error.h"
#include "support/unprivileged.h"

namespace config {
namespace {

using testing::ConfigDir;

// Runs loadConfig and saveConfig against a real temporary directory and a headless 80-column
// screen, then compares the rows shown, the colour slots and the bytes on disk. The ConfigFile
// fixture joins the directory, the screen and one Settings; FailedSave adds a file already in
// place that must survive the failure. Failures reach the tests as kit::RunTimeError, while a
// missing file or a rejected line is told by messages and the load's result. This text is what a
// save of untouched settings must write, each number two wide, as text colour, background and
// blink.
const std::string Defaults =
    "TEXTBODYCOLOR= 7/ 0/ 0\r\nTEXTSELECTCOLOR= 0/ 7/ 0\r\nFRAMECOLOR= 7/ 0/ 0\r\n"
    "HEADERCOLOR= 7/ 0/ 0\r\nMENUBODYCOLOR= 0/ 7/ 0\r\nMENUSELECTCOLOR= 7/ 0/ 0\r\n"
    "FRAMEMENU= 0/ 7/ 0\r\n";

class ConfigFile : public ::testing::Test {
 protected:
  // False when a line was rejected; a missing file still gives true, and a file that exists but
  // cannot be read throws.
  bool load() { return loadConfig(settings, kit.screen(), dir); }
  void save() { saveConfig(settings, kit.screen(), dir); }
  std::string row(int y) const {
    std::string r = kit.row(y);
    // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is erased
    // and the result is empty.
    return r.erase(r.find_last_not_of(' ') + 1);
  }

  ConfigDir dir;
  kit::headless::HeadlessKit kit;
  Settings settings;
};

TEST_F(ConfigFile, AMissingFileLeavesTheProgressLineAndSaysSo) {
  EXPECT_TRUE(load());
  EXPECT_EQ(row(1), "Загружается файл конфигурации config.tst ...");
  EXPECT_EQ(row(2), "Файла кофигурации не обнаружено.");
  EXPECT_EQ(kit.screen().cursorScreenRow(), 3);
  EXPECT_EQ(configFileContents(settings), Defaults);
}

TEST_F(ConfigFile, AnEmptyFileReplacesTheProgressLineAndChangesNothing) {
  dir.write("config.tst", "");
  EXPECT_TRUE(load());
  EXPECT_EQ(row(1), "Загружен файл кофигурации config.tst");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(kit.screen().cursorScreenRow(), 2);
  EXPECT_EQ(configFileContents(settings), Defaults);
}

TEST_F(ConfigFile, ARejectedLineFollowsTheProgressTextWhichThenStays) {
  dir.write("config.tst", "framecolor=1\r\ncolour=7\r\nheadercolor=2\r\n");
  EXPECT_FALSE(load());
  // The progress text has no line end yet and takes 44 columns, so the first 36 characters of the
  // error fill row 1 up to column 80 and the rest wraps to row 2.
  EXPECT_EQ(row(1),
            "Загружается файл конфигурации config.tst ...ERROR IN CONFIG.KW: colour=7 -- стро");
  EXPECT_EQ(row(2), "ка не распознана.");
  EXPECT_EQ(row(3), "Загружен файл кофигурации config.tst");
  EXPECT_EQ(settings.framecolor, 0x01);
  EXPECT_EQ(settings.headercolor, 0x02) << "the lines after a rejected one are still read";
}

TEST_F(ConfigFile, ADirectoryNamedLikeTheFileExistsAndReadingItIsTheRunTimeError) {
  std::filesystem::create_directory(dir.path("config.tst"));
  EXPECT_THROW(load(), kit::RunTimeError);
}

TEST_F(ConfigFile, AnUnreadableFileIsTheRunTimeErrorAndStaysAsItIs) {
  dir.write("config.tst", "framecolor=1\r\n");
  ::chmod(dir.currentDirectory().c_str(), 0755);
  ::chmod(dir.path("config.tst").c_str(), 0);
  // Mode 0 does not stop root, so the load runs unprivileged; the directory was set to 0755 above
  // so that another user can still reach the file's path.
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    try {
      load();
    } catch (const kit::RunTimeError& e) {
      return e.code() == 5 && settings.framecolor != 0x01;
    }
    return false;
  }));
  ::chmod(dir.path("config.tst").c_str(), 0644);
  EXPECT_EQ(dir.read("config.tst"), "framecolor=1\r\n");
}

TEST_F(ConfigFile, LinesEndInCrLfLfOrCrAndCtrlZEndsTheRead) {
  // The \x1A escape ends at the m, which is no hexadecimal digit; a keyword starting with a to f
  // would be swallowed into the escape.
  dir.write("config.tst", "framecolor=1\nheadercolor=2\rtextbodycolor=3\r\n\x1Amenubodycolor=4\r\n");
  EXPECT_TRUE(load());
  EXPECT_EQ(settings.framecolor, 1);
  EXPECT_EQ(settings.headercolor, 2);
  EXPECT_EQ(settings.textbodycolor, 3);
  EXPECT_EQ(settings.menubodycolor, 0x70) << "nothing after the Ctrl-Z is read";
}

TEST_F(ConfigFile, OnlyTheFirst255CharactersOfALineAreReadAndTheRestIsSkipped) {
  const std::string tail = std::string(300, 'x') + "=9";  // would set nothing if taken as a line
  dir.write("config.tst", "colour=" + tail + "\r\nframecolor=1\r\n");
  EXPECT_FALSE(load());
  EXPECT_EQ(settings.framecolor, 1);
  std::string shown;
  // The message wraps over several rows, so they are joined before the search. The prefix colour=
  // takes 7 of the 255 characters, which leaves 248 for the x run.
  for (int y = 1; y <= 6; ++y) shown += kit.row(y);
  EXPECT_NE(shown.find("colour=" + std::string(248, 'x') + " -- строка не распознана."),
            std::string::npos);
  EXPECT_EQ(shown.find(std::string(249, 'x')), std::string::npos);
  EXPECT_EQ(shown.find("=9"), std::string::npos) << "the skipped rest is no line of its own";
}

TEST_F(ConfigFile, TheLastValidLineOfAKeywordWins) {
  dir.write("config.tst", "framecolor=1\r\nFRAMECOLOR=2\r\nframecolor=x\r\n");
  // The third line is rejected, which makes the result false but leaves the 2 from the line
  // before.
  EXPECT_FALSE(load());
  EXPECT_EQ(settings.framecolor, 2);
}

TEST_F(ConfigFile, AfterAnyLoadASaveWritesTheSevenLinesInKeywordOrder) {
  // The comment line has no equals sign and is passed over without an error, so the load succeeds;
  // $E is hexadecimal for 14.
  dir.write("config.tst", "framemenu=1/2/0\r\nMenuSelectColor=15/0\r\n; comment\r\ntextbodycolor=$E/1\r\n");
  EXPECT_TRUE(load());
  kit.screen().clearWindow();
  save();
  EXPECT_EQ(dir.read("config.tst"),
            "TEXTBODYCOLOR=14/ 1/ 0\r\nTEXTSELECTCOLOR= 0/ 7/ 0\r\nFRAMECOLOR= 7/ 0/ 0\r\n"
            "HEADERCOLOR= 7/ 0/ 0\r\nMENUBODYCOLOR= 0/ 7/ 0\r\nMENUSELECTCOLOR=15/ 0/ 0\r\n"
            "FRAMEMENU= 1/ 2/ 0\r\n");
  EXPECT_EQ(row(1), "Конфигурация сохранена в файле config.tst");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.tst"}) << "no file left beside it";
}

TEST_F(ConfigFile, ASavedFileLoadsBackToTheSameColours) {
  // The slots get 0x92, 0x93 and so on, all different and with the blink bit set, so a swapped
  // slot or a lost part shows after the reload.
  for (int slot = 1; slot <= ColourSlotCount; ++slot) colourOfSlot(settings, slot) = Byte(0x91 + slot);
  save();
  const Settings saved = settings;
  // Without this reset the comparison would hold even if the load set nothing.
  settings = Settings{};
  EXPECT_TRUE(load());
  for (int slot = 1; slot <= ColourSlotCount; ++slot) {
    EXPECT_EQ(colourOfSlot(settings, slot), colourOfSlot(saved, slot)) << slot;
  }
}

TEST_F(ConfigFile, AnEditedNameWithItsPaddingNamesTheFileBeforeTheBlanks) {
  settings.configFileName = "my.cfg      ";
  save();
  EXPECT_EQ(dir.read("my.cfg"), Defaults);
  EXPECT_EQ(row(1), "Конфигурация сохранена в файле my.cfg");
}

TEST_F(ConfigFile, AFileCopiedFromDosInCapitalsIsTheOneReadAndReplaced) {
  dir.write("CONFIG.TST", "framecolor=1\r\n");
  EXPECT_TRUE(load());
  EXPECT_EQ(settings.framecolor, 1);
  save();
  // A single name shows that the save followed the spelling found on disk instead of adding a
  // lower-case config.tst beside it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CONFIG.TST"});
  EXPECT_EQ(dir.read("CONFIG.TST").substr(0, 24), "TEXTBODYCOLOR= 7/ 0/ 0\r\n");
}

TEST_F(ConfigFile, ASaveKeepsTheModeOfTheFileItReplaces) {
  dir.write("config.tst", "old");
  ::chmod(dir.path("config.tst").c_str(), 0640);
  save();
  struct stat st {};
  ASSERT_EQ(::stat(dir.path("config.tst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfigFile, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  dir.write("real.cfg", "old");
  // The target is relative, so it resolves beside the link; a rename onto the link's own name
  // would replace the link and leave real.cfg as it was.
  std::filesystem::create_symlink("real.cfg", dir.path("config.tst"));
  save();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("config.tst")));
  EXPECT_EQ(dir.read("real.cfg"), Defaults);
}

TEST_F(ConfigFile, ASaveToAPipeWritesIntoItAndLeavesItAPipe) {
  ASSERT_EQ(::mkfifo(dir.path("config.tst").c_str(), 0600), 0);
  // A reader must be open before the save, and O_NONBLOCK lets this open return although no writer
  // exists yet. The 163 bytes of the save then wait in the pipe, so one read into 512 bytes gets
  // them all.
  const int reader = ::open(dir.path("config.tst").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  save();
  std::string got(512, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_EQ(got.substr(0, static_cast<std::size_t>(n)), Defaults);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path("config.tst"))) << "not replaced by a file";
}

// A pipe, a device or an endless file is no configuration file: the load
// says so at once instead of waiting for a writer or reading for ever, and
// the colours stay.
TEST_F(ConfigFile, APipeOrADeviceIsNoConfigurationFileAndIsNotRead) {
  for (const char* what : {"fifo", "/dev/zero", "/dev/null", "/dev/tty"}) {
    SCOPED_TRACE(what);
    // Clears away the pipe or link of the round before; removing a link leaves the device it names
    // alone.
    std::filesystem::remove(dir.path("config.tst"));
    if (std::string(what) == "fifo") {
      ASSERT_EQ(::mkfifo(dir.path("config.tst").c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(what, dir.path("config.tst"));
    }
    kit::headless::HeadlessKit fresh;
    EXPECT_TRUE(loadConfig(settings, fresh.screen(), dir));
    std::string second = fresh.row(2);
    EXPECT_EQ(second.erase(second.find_last_not_of(' ') + 1), "Файла кофигурации не обнаружено.");
    EXPECT_EQ(configFileContents(settings), Defaults);
  }
}

// A save into a pipe nobody reads cannot wait for a reader: it fails at
// once as every failed save does, and the pipe stays.
TEST_F(ConfigFile, ASaveToAPipeWithoutAReaderFailsAtOnce) {
  ASSERT_EQ(::mkfifo(dir.path("config.tst").c_str(), 0600), 0);
  EXPECT_THROW(save(), kit::RunTimeError);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path("config.tst")));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"config.tst"}) << "no temporary file left";
}

// The old file, byte for byte, after a save that fails.
class FailedSave : public ConfigFile {
 protected:
  void SetUp() override { dir.write("config.tst", Old); }
  void expectOldFileWhole() {
    EXPECT_EQ(dir.read("config.tst"), Old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"config.tst"});
  }
  // Differs from what the untouched settings would write, both in its colours and in its comment
  // line, so a new save in its place would show.
  const std::string Old = "FRAMECOLOR= 1/ 2/ 0\r\n; mine\r\n";
};

TEST_F(FailedSave, OnAFullDiskLeavesThePreviousFile) {
  // A file-size limit makes every write past a few bytes fail as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write returns an error that the save can report.
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The hard limit stays as it was, so the soft one can be raised again without privileges. 16
  // bytes is less than the first line of a save.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int code = 0;
  try {
    save();
  } catch (const kit::RunTimeError& e) {
    code = e.code();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(code, 101);
  expectOldFileWhole();
}

// Root writes into a directory without write permission, but not into an
// immutable one; false when neither can be had here.
bool setReadOnly(const std::string& directory, bool on) {
  if (::geteuid() != 0) return ::chmod(directory.c_str(), on ? 0555 : 0755) == 0;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first so that the other ones are kept, and the write below is skipped when
  // this read failed.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

TEST_F(FailedSave, InAReadOnlyDirectoryLeavesThePreviousFile) {
  ASSERT_TRUE(setReadOnly(dir.currentDirectory(), true)) << "the directory could not be made read-only";
  int code = 0;
  try {
    save();
  } catch (const kit::RunTimeError& e) {
    code = e.code();
  }
  // Has to be undone before the fixture ends: ConfigDir's destructor adds owner permissions, but
  // that does not clear an immutable flag, and the directory could not be removed.
  setReadOnly(dir.currentDirectory(), false);
  EXPECT_NE(code, 0);
  expectOldFileWhole();
}

TEST_F(FailedSave, OverADirectoryIsTheRunTimeError) {
  settings.configFileName = "sub";
  std::filesystem::create_directory(dir.path("sub"));
  EXPECT_THROW(save(), kit::RunTimeError);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("sub")));
}

// The save at exit is left out only when the file holds exactly what it
// would write: a changed colour, another form of the same colours, a longer
// file, a missing file or a pipe in its place each leave it to be saved.
TEST_F(ConfigFile, TheFileHoldsTheSettingsOnlyWhenItsBytesAreTheSave) {
  struct Case {
    const char* what;
    std::string contents;  // empty: no file
    bool holds;
  };
  // Two cases swap the first line alone and keep everything after its newline, so one differing
  // line must be enough. 7/0/0 without padding means the same colours and still does not count, as
  // bytes are compared and not values.
  const Case cases[] = {
      {"the defaults as saved", Defaults, true},
      {"another colour", "TEXTBODYCOLOR= 1/ 0/ 0\r\n" + Defaults.substr(Defaults.find('\n') + 1), false},
      {"the same colours in other words", "textbodycolor=7/0/0\r\n" + Defaults.substr(Defaults.find('\n') + 1), false},
      {"more after the save", Defaults + "x", false},
      {"no file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(dir.path("config.tst").c_str());
    if (!c.contents.empty()) dir.write("config.tst", c.contents);
    EXPECT_EQ(configFileHolds(settings, dir), c.holds);
  }
  ::unlink(dir.path("config.tst").c_str());
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(dir.path("config.tst").c_str(), 0600), 0);
  EXPECT_FALSE(configFileHolds(settings, dir)) << "and it never waits for a writer";
}

}  // namespace
}  // namespace config
