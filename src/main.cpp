// The real program: the shell over the terminal backend and the system's
// clock, memory and sound.
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kit/kit.h"
#include "kit/runtime_error.h"
#include "kit/system_services.h"
#include "results/sanitizer_suppressions.h"
#include "results/spool.h"
#include "results/spool_delivery.h"
#include "shell/app_context.h"
#include "shell/command_line.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/results_wiring.h"
#include "shell/line_mode_backend.h"
#include "shell/take_mode.h"
#include "terminal/terminal_backend.h"
#include "terminal/plain_terminal.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_check.h"
#include "testing/plain_front_end.h"
#include "files/file_system.h"

namespace {

// Test-only: TST_FORCE_RUNTIME_ERROR=N (1..255) makes every configuration
// save (the one at exit included) fail with run-time error N, as a file that
// cannot be written would. Unset or any other value: no effect.
void forceRunTimeErrorIfAsked(shell::AppContext& ctx) {
  const char* value = std::getenv("TST_FORCE_RUNTIME_ERROR");
  if (value == nullptr) return;
  int code = 0;
  const std::string_view text(value);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (ec != std::errc{} || end != text.data() + text.size() || code < 1 || code > 255) return;
  ctx.commands.saveConfig = [code](shell::AppContext&) {
    throw kit::RunTimeError(code, "forced by TST_FORCE_RUNTIME_ERROR");
  };
}

void showEnding(terminal::TerminalBackend& backend, const shell::Ending& ending) {
  backend.end();
  if (ending.lastScreen) backend.writeScreen(*ending.lastScreen);
  for (const kit::Text& line : ending.lines) backend.writeLine(line);
  if (ending.complaint) std::cerr << "tst: " << *ending.complaint << '\n';
}

// Take mode's plan, made before the terminal is touched.
struct Take {
  shell::TakeOptions options;
  shell::TakePlan plan;
};

// The shell over a device, to its ending; in plain line mode the run's lines
// are `plain`.
shell::Ending runShell(kit::Backend& backend, const shell::ResultsSetup& setup, const std::optional<Take>& take,
                       testrun::PlainFrontEnd* plain) {
  kit::SystemClock clock;
  kit::SystemMemory memory;
  kit::SilentSound sound;
  const files::RealFileSystem files;
  auto tk = std::make_unique<kit::Kit>(kit::KitServices{backend, clock, memory, sound});
  auto ctx = std::make_unique<shell::AppContext>(*tk, files);
  ctx->results = setup;
  ctx->results.spoolDir = results::spoolDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  ctx->plain = plain;
  // Runs kept locally by an earlier start go to their stores meanwhile.
  const results::SpoolDelivery delivery(ctx->results.spoolDir);
  shell::installCommands(*ctx);
  forceRunTimeErrorIfAsked(*ctx);
  return take ? shell::runTake(*ctx, take->options, take->plan) : shell::runProgram(*ctx);
}

int run(const shell::ResultsSetup& setup, const std::optional<Take>& take) {
  terminal::TerminalBackend backend;
  try {
    const shell::Ending ending = runShell(backend, setup, take, nullptr);
    showEnding(backend, ending);
    return ending.status;
  } catch (const terminal::TerminalSignal& signal) {
    backend.end();
    signal.reraise();
  }
}

class TerminalLines final : public testrun::PlainLines {
 public:
  explicit TerminalLines(terminal::PlainTerminal& terminal) : terminal_(terminal) {}
  void write(std::string_view text) override { terminal_.write(text); }
  std::optional<kit::Text> readLine() override { return terminal_.readLine(); }

 private:
  terminal::PlainTerminal& terminal_;
};

// Take mode in plain lines on standard input and output, whatever they are;
// only the locale's character set must show Russian text. Everything the
// program says, its closing lines included, has gone out as lines.
int runPlain(const shell::ResultsSetup& setup, const Take& take) {
  const std::string codeset = terminal::environmentCodeset();
  const auto charset = terminal::TerminalCharset::forCodeset(codeset);
  if (!charset) {
    std::cerr << "tst: the locale's character set (" << codeset << ") cannot show Russian text\n"
              << "tst: use a UTF-8 locale, or one of KOI8-R, KOI8-U, CP1251 or CP866\n";
    return shell::NoTerminalStatus;
  }
  terminal::PlainTerminal terminal(STDIN_FILENO, STDOUT_FILENO, *charset);
  TerminalLines lines(terminal);
  testrun::PlainFrontEnd front(lines);
  shell::LineModeBackend backend;
  const shell::Ending ending = runShell(backend, setup, take, &front);
  front.close();
  if (ending.complaint) std::cerr << "tst: " << *ending.complaint << '\n';
  return ending.status;
}

// Each line of text after the program's name, as the tools of the system do.
void writeLines(std::ostream& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out << "tst: " << text.substr(0, end) << '\n';
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// Text on standard output; a failed write (a full disk, a closed pipe) is
// not reported as success.
int answer(const std::string& text) {
  std::cout << text << std::flush;
  if (std::cout) return EXIT_SUCCESS;
  std::cerr << "tst: cannot write to standard output\n";
  return EXIT_FAILURE;
}

// --help, --version and usage errors; nothing when the program is to run.
std::optional<int> answerCommandLine(const shell::CommandLine& line) {
  switch (line.action) {
    case shell::CommandLineAction::Help: return answer(shell::helpText());
    case shell::CommandLineAction::Version: return answer(shell::versionText());
    case shell::CommandLineAction::Usage:
      std::cerr << shell::usageErrorText(line);
      return shell::UsageStatus;
    case shell::CommandLineAction::Run: break;
  }
  return std::nullopt;
}

// Take mode's checks: a library that cannot be read, a test not in it, or
// --once without a store, before the screen is taken. The status
// when they refuse, with the message on standard error.
std::optional<int> checkTake(const shell::TakeOptions& options, const shell::ResultsSetup& setup,
                             std::optional<Take>& take) {
  auto planned = shell::planTake(options, setup);
  if (const auto* problem = std::get_if<std::string>(&planned)) {
    std::cerr << "tst: " << *problem << '\n';
    return shell::UsageStatus;
  }
  take = Take{options, std::get<shell::TakePlan>(planned)};
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) is then a failed write (EFBIG), which takes
  // the path of a disk write error (run-time error 101) instead of killing the program
  // mid-write with the terminal raw.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const shell::CommandLine line = shell::parseCommandLine(args);
  if (const auto status = answerCommandLine(line)) return *status;
  const shell::ResultsSetup setup = shell::resultsSetup(line, std::getenv("TST_RESULTS_DB"));
  std::optional<Take> take;
  if (line.take)
    if (const auto status = checkTake(*line.take, setup, take)) return *status;
  if (take && take->options.plain) {
    try {
      return runPlain(setup, *take);
    } catch (const kit::RunTimeError& error) {
      std::cerr << "tst: " << error.what() << '\n';
      return error.code();
    }
  }
  const char* term = std::getenv("TERM");
  if (const auto problem = terminal::unusableTerminal(STDIN_FILENO, STDOUT_FILENO, term ? term : "")) {
    writeLines(std::cerr, *problem);
    // The terminal never chooses plain lines itself: the operator's wrapper does.
    if (take) std::cerr << "tst: to take the test in plain lines, without the screen, add --plain\n";
    return shell::NoTerminalStatus;
  }
  try {
    return run(setup, take);
  } catch (const kit::RunTimeError& error) {
    // Only before the shell runs, e.g. a terminal that cannot be set up.
    std::cerr << "tst: " << error.what() << '\n';
    return error.code();
  } catch (const std::exception& error) {
    std::cerr << "tst: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
