// The kit's backend on a real terminal (ncursesw for output, raw bytes and
// KeyDecoder for input). Construct one for the whole run:
//
//   terminal::TerminalBackend backend;        // takes over stdin/stdout
//   ... run the kit over it ...
//   backend.end();                            // or let the destructor do it
//   backend.writeLine("text"_866);            // lines on the restored terminal
//
// The terminal is given back in its normal state (primary screen, normal
// cursor, mouse reporting off, the shell's tty modes) by end(), by the
// destructor, and so on every exception that unwinds past the backend.
// SIGTERM, SIGHUP and SIGINT are answered at the next input wait by throwing
// TerminalSignal: catch it in main, end the backend, then reraise(). SIGTSTP
// from outside gives the terminal back and stops; SIGCONT takes it again and
// redraws everything. Ctrl+Z is a key (raw mode). While the terminal is
// smaller than the screen, Ctrl+C makes the waits throw kit::BreakRequested,
// and Alt+X confirmed in the notice kit::ExitRequested.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/backend.h"
#include "terminal/event_queue.h"
#include "terminal/key_decoder.h"
#include "terminal/output_link.h"
#include "terminal/small_terminal.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_signal.h"

namespace terminal {

class CursesScreen;
class EmergencyRestore;
class FrameWriter;
class SignalWatch;
class Utf8Locale;

struct TerminalOptions {
  int inputFd = STDIN_FILENO;
  int outputFd = STDOUT_FILENO;
  std::string term;           // terminal type; empty: $TERM
  bool watchSignals = true;   // SIGWINCH, SIGTERM, SIGHUP, SIGINT
  std::string codeset;        // the terminal's character set; empty: the environment's locale's
};

class TerminalBackend : public kit::Backend {
 public:
  explicit TerminalBackend(const TerminalOptions& options = {});
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back. Idempotent; afterwards present() does nothing and
  // no input is read.
  void end();

  // One line of code page 866 text (text sense), as UTF-8 and a line end, on
  // the restored terminal; ends the session first if it still runs.
  void writeLine(std::string_view text);
  // The rows of a screen (glyphs, trailing blanks cut) the same way.
  void writeScreen(const kit::CellBuffer& cells);

  // --- kit::Backend -----------------------------------------------------------
  void present(const kit::CellBuffer& cells, const kit::CursorState& cursor) override;
  std::optional<kit::InputEvent> waitInput(int timeoutMs) override;
  bool inputPending() override;
  void beep() override;
  void sleepMs(int ms) override;
  // Input not yet taken, or output not yet shown (output_link.h).
  bool behind() override;
  bool hasMouse() const override { return mouse_; }

  // The next present rewrites the whole terminal, as after a resize (the
  // full-repaint benchmark).
  void invalidate();

 private:
  bool tooSmall() const;
  using Clock = std::chrono::steady_clock;
  std::uint64_t nowMs() const;
  std::uint64_t nowUs() const;
  void draw();
  void handleResize();
  // A stop asked for from outside, or a continue after any stop.
  void handleJobControl();
  void giveBack();
  void takeBack();
  // Prepares what a fatal signal gives the terminal back with.
  void armEmergencyRestore();
  bool endRequested() const;
  void throwIfEnding() const;
  // Ctrl+C or a confirmed Alt+X taken by the too-small notice.
  void throwIfAskedToLeave();
  void takeWhileTooSmall(const kit::InputEvent& e);
  // Waits up to timeoutMs (< 0: no limit) for input or a signal; reads what came.
  void waitAndRead(int timeoutMs);
  void readInput();
  void decode(std::uint64_t now);
  std::optional<kit::InputEvent> takeEvent();

  TerminalOptions options_;
  TerminalCharset charset_;
  std::unique_ptr<Utf8Locale> locale_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<EmergencyRestore> emergency_;
  std::optional<termios> shellModes_;  // the tty modes before the session took them
  std::string leaveScreen_;             // rmcup; empty where there is no alternate screen
  std::string restoreStyle_;            // sgr0 and cnorm
  std::function<std::string(int, int)> moveTo_;
  std::unique_ptr<CursesScreen> screen_;
  std::unique_ptr<FrameWriter> writer_;  // what goes to the terminal, from the cells
  bool mouse_ = false;
  OutputLink link_{options_.outputFd};
  KeyDecoder decoder_;
  EventQueue events_;
  kit::CellBuffer wanted_{};
  kit::CursorState wantedCursor_{};
  kit::CellBuffer shown_{};
  bool dirtyAll_ = true;      // shown_ is not what the terminal holds
  bool havePresent_ = false;  // nothing is drawn before the first present
  bool noticeShown_ = false;
  SmallTerminal small_;
  SmallTerminal::Outcome leave_ = SmallTerminal::Outcome::None;
  bool resizeAsked_ = false;  // the terminal was asked once to take 80 x 25
  bool hungUp_ = false;       // the input reached its end: the terminal is gone
  Clock::time_point start_ = Clock::now();
};

}  // namespace terminal
