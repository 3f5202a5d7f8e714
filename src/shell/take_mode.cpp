/*
 * Runs one test named on the command line, in two stages. planTake works before the screen is
 * taken: it scans the library, finds the test and fixes its number together with the version of
 * the file. runTake then hands takeTheTest to runTakeMode; it applies the options, loads the test
 * again from the library, settles the name, makes the --once check and runs the test. The file
 * version in the plan ties the stages together, since a number is meaningful just for the file it
 * was found in.
 */
#include "shell/take_mode.h"

#include <filesystem>
#include <system_error>

#include "config/options.h"
#include "kit/cp866.h"
#include "kit/scoped_window.h"
#include "kit/strings.h"
#include "library/library_reader.h"
#include "library/library_scan.h"
#include "library/test_load.h"
#include "results/local_time.h"
#include "shell/library_wiring.h"
#include "shell/shell_screens.h"
#include "shell/take_once.h"
#include "shell/take_refusal.h"
#include "shell/plain_name.h"
#include "shell/testing_wiring.h"

namespace shell {
namespace {

using namespace kit::literals;

// Keeps the last line of the scan before the screen, for the message.
class LastLine final : public kit::Console {
 public:
  // Lines are gathered across calls, so text may arrive in pieces. An empty line never replaces
  // last_: with "abc\r\n" the '\r' stores "abc" and the '\n' finds current_ empty and changes
  // nothing.
  void write(std::string_view text) override {
    for (const char c : text) {
      if (c == '\r' || c == '\n') {
        if (!current_.empty()) last_ = current_;
        current_.clear();
      } else {
        current_ += c;
      }
    }
  }
  // A line still without its end counts as the last one; otherwise the last finished line that was
  // not empty is taken.
  std::string last() const { return kit::cp866::toUtf8(kit::trimRight(current_.empty() ? last_ : current_)); }

 private:
  kit::Text current_, last_;
};

bool allDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// The entry the option names; 0 when there is none.
int findTest(const library::LibraryTable& table, const std::string& test) {
  // Digits alone are read as a number and never as a title, so a test whose title is "12" can be
  // chosen just by its position.
  if (allDigits(test)) {
    // More than three digits become 0, which is refused below, so std::stoul cannot overflow.
    // "007" finds test 7, but "0007" finds nothing.
    const std::size_t n = test.size() > 3 ? 0 : std::stoul(test);
    return n >= 1 && n <= table.count ? static_cast<int>(n) : 0;
  }
  // The option arrives in UTF-8 and the table holds code page 866, so the option is converted
  // before comparing. Blanks at both ends of either title are ignored.
  const kit::Text title = kit::trim(kit::cp866::fromUtf8(test));
  for (int k = 1; k <= table.count; ++k)
    if (kit::trim(table.entries[k - 1].name) == title) return k;
  return 0;
}

// toggleOption flips an option, so it is called just when the present state differs from the
// wanted one. Calling it regardless would turn off an option the configuration had already turned
// on.
void setToggle(AppContext& ctx, int index, kit::Byte config::Settings::*flag, bool on) {
  if ((ctx.settings.*flag != 0) != on) config::toggleOption(ctx.toggles, ctx.settings, index);
}

// The command line sets what the menu would.
void applyTakeSettings(AppContext& ctx, const TakeOptions& take) {
  config::Settings& s = ctx.settings;
  namespace t = config::toggle;
  // Giving a count is what turns random choice on; without one it is turned off, whatever the
  // configuration says.
  setToggle(ctx, t::RandomiseQuestions, &config::Settings::randomiseQuestions, take.randomCount.has_value());
  if (take.randomCount) s.randomCount = static_cast<std::uint16_t>(*take.randomCount);
  // Without the option the time limit from the configuration stays in force.
  if (take.timeLimit) s.timeLimit = static_cast<std::uint16_t>(*take.timeLimit);
  setToggle(ctx, t::ClearBeforeQuestion, &config::Settings::clearBeforeQuestion, !take.noClear);
  setToggle(ctx, t::ScreenOutput, &config::Settings::screenOutput, !take.noScreen);
  setToggle(ctx, t::FileOutput, &config::Settings::fileOutput, take.resultsFile.has_value());
  setToggle(ctx, t::AppendResults, &config::Settings::appendResults, !take.overwrite);
  if (take.resultsFile)
    s.resultsFileName = kit::padRight(kit::cp866::fromUtf8(*take.resultsFile), static_cast<int>(config::MaxFileNameLength));
}

// The file's version now, as the scan would see it.
std::optional<library::FileIdentity> versionNow(const files::DiskPath& path) {
  const auto file = library::FileLibraryReader::open(path);
  return file ? file->identity() : std::nullopt;
}

// The library scanned and the test built, their lines in the log window.
// Each read must see the version the plan was made on: the number was fixed
// on it, and the load and the digest each read the file again.
bool loadTheTest(AppContext& ctx, const TakePlan& plan) {
  // The order is scan, compare, load, digest, compare again. A file replaced between the scan and
  // the load passes the first comparison, and the last one catches it.
  library::LibraryCommandContext lc = libraryContext(ctx);
  if (!library::openLibraryAt(lc, ctx.libraryTable, plan.library)) return false;
  if (ctx.libraryTable.scannedFile != plan.scanned) return false;
  if (!library::loadTest(ctx.libraryTable, static_cast<std::size_t>(plan.testNumber), ctx.testStructure, ctx.log()))
    return false;
  // The identity of the test serves the results store, so it is worked out just when a store is
  // named.
  if (ctx.results.target) ctx.loadedTest = identifyLoadedTest(plan.library.bytes, plan.testNumber);
  return versionNow(plan.library) == plan.scanned;
}

// --once: the check and the start in one step; the refusal in its window.
bool onceAllows(AppContext& ctx, std::optional<BegunRun>& begun, std::optional<std::string>& complaint) {
  // Needs ctx.loadedTest, which loadTheTest fills when a store is named; planTake has already
  // refused --once without one.
  OnceStart start = startOnce(ctx.results, ctx.loadedTest, testrun::runBegun(ctx.settings, ctx.testStructure),
                              results::localNow());
  if (start.taken) {
    showRefusal(ctx, onceRefusalLines());
    std::string who = "login '" + ctx.results.login + "'";
    if (!ctx.results.respondent.empty()) who += " (" + ctx.results.respondent + ")";
    complaint = "test " + std::to_string(ctx.loadedTest.number) + " of this library was already taken by " + who;
    return false;
  }
  // Empty when the store could not be reached: the run is then allowed all the same, with no start
  // recorded yet.
  begun = std::move(start.begun);
  return true;
}

// The prompt of 23 characters and the field of 38 take 61 columns together. From column 10 they
// end at column 70, inside the frame's right edge at 73. Lengthening either means checking this
// sum again.
constexpr kit::Rect NameFrame{8, 10, 73, 14};
constexpr int NameRow = 12, NameColumn = 10, NameLength = 38;

// Gives the exit status, and fills the complaint where a message is wanted besides. The settings
// go first because the run's start record is built from them, and the name is settled before the
// --once check because that check depends on it.
int takeTheTest(AppContext& ctx, const TakeOptions& take, const TakePlan& plan,
                std::optional<std::string>& complaint) {
  applyTakeSettings(ctx, take);
  if (!loadTheTest(ctx, plan)) {
    showRefusal(ctx, changedLibraryLines());
    complaint = "cannot load test " + std::to_string(plan.testNumber) + " of " + inQuotes(take.library);
    return UsageStatus;
  }
  if (take.askName) {
    const auto typed = ctx.plain != nullptr ? askNameInLines(ctx.plain->lines(), NameLength) : askRespondentName(ctx);
    // Leaving the name prompt ends the take without a complaint; the status alone tells of it.
    if (!typed) return NoNameStatus;
    ctx.results.respondent = kit::cp866::toUtf8(*typed);
  }
  // One person, one name: "Иванова  Анна" is "Иванова Анна" to --once. (A
  // blank is one byte in UTF-8 too.)
  ctx.results.respondent = kit::singleBlanks(ctx.results.respondent);
  const kit::Text name = kit::cp866::fromUtf8(ctx.results.respondent);
  std::optional<BegunRun> begun;
  if (take.once && !onceAllows(ctx, begun, complaint)) return OnceRefusedStatus;
  // The start recorded by --once is moved into the run, so begun must not be used after this call.
  // An empty name gives an empty line, which leaves the respondent line out of the results file.
  const RunOutcome outcome =
      runLoadedTest(ctx, name.empty() ? kit::Text{} : respondentLine(name), std::move(begun), true);
  // No ending means that no run started, which is not the same as an interrupted run.
  if (!outcome.ending) return UsageStatus;
  if (*outcome.ending == testrun::RunEnding::Interrupted) return TakeInterruptedStatus;
  // What the outputs said stays until a key: the results file's line, the
  // store's failure, or that the result went nowhere. Lines stay anyway.
  const config::Settings& s = ctx.settings;
  if (ctx.plain == nullptr && (s.fileOutput || !s.screenOutput || outcome.notRecorded)) pauseForKey(ctx.kit);
  return 0;
}

}  // namespace

// Returns either a complete plan or a message, never half of each. The --once check comes first,
// before the library is touched.
std::variant<TakePlan, std::string> planTake(const TakeOptions& take, const ResultsSetup& setup) {
  if (take.once && !setup.target)
    return std::string("option '--once' needs a results store (--results-db or TST_RESULTS_DB)");
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(take.library, ec);
  // If the absolute path cannot be formed, the path is used as it was given.
  const files::DiskPath path{ec ? take.library : absolute.lexically_normal().string()};
  const auto file = library::FileLibraryReader::open(path);
  if (!file) {
    // Existence is asked just to choose the wording of the message. The error code overload keeps
    // a failed query from throwing.
    std::error_code missing;
    const bool exists = std::filesystem::exists(path.bytes, missing);
    return "cannot open the library " + inQuotes(take.library) +
           (exists ? ": not a regular file that can be read" : ": no such file");
  }
  library::LibraryTable table;
  LastLine log;
  if (!library::scanLibrary(*file, path.shown(), table, log))
    return "cannot read the library " + inQuotes(take.library) + ": " + log.last();
  // Entries are numbered from 1, which leaves 0 free to mean that nothing was found.
  const int number = findTest(table, take.test);
  if (number == 0)
    return "the library " + inQuotes(take.library) + " holds no test " + inQuotes(take.test) + " (it holds " +
           std::to_string(table.count) + ")";
  return TakePlan{path, number, table.scannedFile};
}

kit::Text respondentLine(const kit::Text& name) { return "Фамилия и имя: "_866 + name; }

// A window that cannot be made or shown also gives nothing, so the caller treats it like Esc.
std::optional<kit::Text> askRespondentName(AppContext& ctx) {
  const config::Settings& s = ctx.settings;
  kit::WindowLayout layout;
  layout.frame = NameFrame;
  layout.framed = true;
  layout.clearOnShow = true;
  layout.bodyAttr = s.textbodycolor;
  layout.frameAttr = s.framecolor;
  layout.headerAttr = s.headercolor;
  layout.header = " Регистрация "_866;
  kit::ScopedWindow window(ctx.kit.windows, layout);
  if (!window.ok() || !window.show()) return std::nullopt;
  const kit::Help::Place help(ctx.kit.help, "editor");
  // A name too long for the field is refused letter by letter, audibly.
  kit::LineEditor& editor = ctx.kit.editor;
  // The destructor turns the beep off on every way out of the function, exceptions included, so
  // later uses of the shared editor start without it.
  struct BeepWhenFull {
    explicit BeepWhenFull(kit::LineEditor& e) : editor(e) { editor.beepWhenFull = true; }
    ~BeepWhenFull() { editor.beepWhenFull = false; }
    BeepWhenFull(const BeepWhenFull&) = delete;
    BeepWhenFull& operator=(const BeepWhenFull&) = delete;
    kit::LineEditor& editor;
  } beeping(editor);
  kit::Text name;
  for (;;) {
    bool escaped = false;
    editor.editText("Введите фамилию и имя: "_866, NameRow, NameColumn, NameLength, s.textbodycolor,
                    s.textselectcolor, s.textbodycolor, escaped, name);
    if (escaped) return std::nullopt;
    if (!name.empty()) return name;
    ctx.screen().write("\a");
  }
}

// The lambda holds take and plan by reference; both belong to the caller and have to last until
// runTakeMode returns.
Ending runTake(AppContext& ctx, const TakeOptions& take, const TakePlan& plan) {
  return runTakeMode(ctx, [&](AppContext& c, std::optional<std::string>& complaint) {
    return takeTheTest(c, take, plan, complaint);
  });
}

}  // namespace shell
