// A fresh program context over the headless backend, with a backend that
// keeps every presented frame so timed sequences can be looked at step by step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_backend.h"
#include "kit/kit.h"
#include "shell/app_context.h"
#include "shell/builtin_commands.h"
#include "files/file_system.h"

namespace shell::testing {

struct Frame {
  std::uint64_t atMs;
  kit::CellBuffer cells;
  kit::Cell cell(int x, int y) const { return cells[(y - 1) * kit::ScreenWidth + (x - 1)]; }
};

class RecordingBackend : public kit::headless::HeadlessBackend {
 public:
  explicit RecordingBackend(kit::headless::VirtualClock& clock)
      : HeadlessBackend(clock), clock_(clock) {}
  void present(const kit::CellBuffer& cells, const kit::CursorState& cursor) override {
    frames.push_back({clock_.nowMs(), cells});
    HeadlessBackend::present(cells, cursor);
  }
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override {
    waits.push_back(frames.empty() ? Frame{clock_.nowMs(), {}} : frames.back());
    return HeadlessBackend::waitInput(timeoutMs);
  }
  std::vector<Frame> frames;
  // The screen the user saw when each wait for input began.
  std::vector<Frame> waits;

 private:
  kit::headless::VirtualClock& clock_;
};

// Runs f until it returns or the script runs out; false for the latter.
template <typename F>
bool untilScriptRunsOut(F&& f) {
  try {
    f();
    return true;
  } catch (const kit::headless::ScriptExhausted&) {
    return false;
  }
}

struct ShellRig {
  ShellRig() {
    installShellCommands(ctx.commands);
    installToggleCommands(ctx.commands);
  }

  // What the user sees (the last presented screen).
  std::string shown(int x, int y, int n) const { return backend.text(x, y, n); }
  // Row y with its trailing blanks cut.
  std::string row(int y) const {
    std::string r = backend.row(y);
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  }
  kit::Byte attr(int x, int y) const { return backend.attr(x, y); }
  std::string dump() const { return backend.dump(); }

  // Runs f until it returns or the script runs out; false for the latter.
  template <typename F>
  bool until(F&& f) {
    return untilScriptRunsOut(std::forward<F>(f));
  }

  kit::headless::VirtualClock clock;
  kit::headless::TestMemory memory;
  kit::headless::RecordingSound sound;
  RecordingBackend backend{clock};
  kit::Kit kit{kit::KitServices{backend, clock, memory, sound}};
  files::RealFileSystem files;
  AppContext ctx{kit, files};
};

// UTF-8 of a code page 866 text, for comparing with the shown screen.
inline std::string utf8(const kit::Text& t) { return kit::cp866::toUtf8(t); }

}  // namespace shell::testing
