// The real program: the shell over the terminal backend and the system's
// clock, memory and sound.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

#include "kit/kit.h"
#include "kit/runtime_error.h"
#include "kit/system_services.h"
#include "shell/app_context.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "terminal/terminal_backend.h"
#include "ui/file_system.h"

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
}

int run() {
  terminal::TerminalBackend backend;
  try {
    kit::SystemClock clock;
    kit::SystemMemory memory;
    kit::SilentSound sound;
    const ui::RealFileSystem files;
    auto tk = std::make_unique<kit::Kit>(kit::KitServices{backend, clock, memory, sound});
    auto ctx = std::make_unique<shell::AppContext>(*tk, files);
    shell::installCommands(*ctx);
    forceRunTimeErrorIfAsked(*ctx);
    const shell::Ending ending = shell::runProgram(*ctx);
    showEnding(backend, ending);
    return ending.status;
  } catch (const terminal::TerminalSignal& signal) {
    backend.end();
    signal.reraise();
  }
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const kit::RunTimeError& error) {
    // Only before the shell runs, e.g. an unknown terminal type.
    std::cerr << "tst: " << error.what() << '\n';
    return error.code();
  } catch (const std::exception& error) {
    std::cerr << "tst: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
