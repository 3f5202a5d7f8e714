#include "terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <utility>

#include "files/write_all.h"
#include "kit/cp866.h"
#include "kit/exit_request.h"
#include "kit/keyboard.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"
#include "terminal/curses_screen.h"
#include "terminal/emergency_restore.h"
#include "terminal/frame_writer.h"
#include "terminal/line_drawing.h"
#include "terminal/signal_watch.h"
#include "terminal/terminfo_strings.h"
#include "terminal/utf8_locale.h"

namespace terminal {
namespace {

using namespace kit::literals;

// Press reporting (1000) in the SGR form (1006); terminals without 1006 fall
// back to the X10 form, which the decoder reads too.
constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";

// xterm's window operation: resize to 25 rows of 80 columns. Asked of the
// terminal types that name themselves xterm (xterm, GNOME Terminal, Konsole,
// PuTTY); tmux, screen and the Linux console cannot resize.
constexpr std::string_view ResizeRequest = "\x1b[8;25;80t";

bool mayAskToResize(const std::string& term) {
  const char* env = std::getenv("TERM");
  const std::string type = term.empty() ? std::string(env ? env : "") : term;
  return type.rfind("xterm", 0) == 0;
}

timespec toTimespec(int ms) {
  return timespec{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
}

}  // namespace


namespace {

// The program refuses a locale whose set cannot show its texts before it
// makes the backend (terminal check); its other users get UTF-8 then.
TerminalCharset charsetFor(const TerminalOptions& options) {
  return TerminalCharset::forCodeset(options.codeset.empty() ? environmentCodeset() : options.codeset)
      .value_or(TerminalCharset{});
}

}  // namespace

TerminalBackend::TerminalBackend(const TerminalOptions& options)
    : options_(options), charset_(charsetFor(options)) {
  locale_ = std::make_unique<Utf8Locale>();
  if (options_.watchSignals) signals_ = std::make_unique<SignalWatch>();
  // Armed with the tty modes before curses changes them, so a fatal signal
  // at any point from here on gives them back.
  emergency_ = std::make_unique<EmergencyRestore>();
  termios modes{};
  if (::tcgetattr(options_.outputFd, &modes) == 0) shellModes_ = modes;
  armEmergencyRestore();
  screen_ = std::make_unique<CursesScreen>(options_.inputFd, options_.outputFd, options_.term);
  TerminalStrings strings = currentTerminalStrings();
  // Without cursor addressing (TERM=dumb) no screen can be drawn.
  if (strings.moveTo(0, 0).empty()) kit::throwRunTimeError(ENOTTY, false, "terminal type cannot place the cursor");
  restoreStyle_ = strings.normal + strings.showCursor;
  leaveScreen_ = currentLeaveScreenString();
  moveTo_ = strings.moveTo;
  std::optional<GlyphTable> glyphs;
  if (!charset_.utf8()) glyphs = glyphTableFor(charset_, currentLineDrawing());
  writer_ = std::make_unique<FrameWriter>(std::move(strings), currentColourMode(), glyphs);
  mouse_ = screen_->mouseCapable();
  armEmergencyRestore();
  screen_->takeTerminal();
  if (mouse_) screen_->writeRaw(MouseOn);
}

void TerminalBackend::armEmergencyRestore() {
  if (!shellModes_) return;
  // As endwin leaves it: the normal style, the cursor shown, mouse reporting
  // off, the primary screen (or, without one, the cursor on the last row).
  std::string bytes = restoreStyle_ + std::string(mouse_ ? MouseOff : "");
  if (!leaveScreen_.empty()) {
    bytes += leaveScreen_;
  } else if (moveTo_ && screen_) {
    bytes += moveTo_(screen_->rows() - 1, 0);
  }
  emergency_->arm(options_.outputFd, bytes, *shellModes_);
}

TerminalBackend::~TerminalBackend() { end(); }

void TerminalBackend::end() {
  if (!screen_) return;
  emergency_->disarm();  // from here on the normal end gives the terminal back
  screen_->writeRaw(writer_->normalState() + std::string(mouse_ ? MouseOff : ""));
  screen_.reset();
  // Only now may a request to end that is still pending take its course.
  signals_.reset();
  locale_.reset();
}

void TerminalBackend::writeLine(std::string_view text) {
  end();
  // A terminal that has gone away can take nothing more: the failure is not reported.
  files::writeAll(options_.outputFd, charset_.text(text) + "\n");
}

void TerminalBackend::writeScreen(const kit::CellBuffer& cells) {
  end();
  const GlyphTable glyphs = plainGlyphTableFor(charset_);
  for (int y = 0; y < kit::ScreenHeight; ++y) {
    std::string line;
    for (int x = 0; x < kit::ScreenWidth; ++x) line += glyphs.bytes[cells[y * kit::ScreenWidth + x].ch];
    files::writeAll(options_.outputFd, kit::trimRight(line) + "\n");
  }
}

bool TerminalBackend::tooSmall() const {
  return screen_ && (screen_->rows() < kit::ScreenHeight || screen_->columns() < kit::ScreenWidth);
}

std::uint64_t TerminalBackend::nowMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
}

std::uint64_t TerminalBackend::nowUs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
}

void TerminalBackend::present(const kit::CellBuffer& cells, const kit::CursorState& cursor) {
  if (!screen_) return;
  wanted_ = cells;
  wantedCursor_ = cursor;
  havePresent_ = true;
  handleResize();
  draw();
}

void TerminalBackend::draw() {
  if (tooSmall()) {
    if (!noticeShown_) {
      const int rows = screen_->rows(), columns = screen_->columns();
      screen_->writeRaw(writer_->notice(small_.notice(columns, rows), rows, columns));
      noticeShown_ = true;
      // Asked once; nothing waits for it, the notice stands until a resize.
      if (!resizeAsked_ && mayAskToResize(options_.term)) screen_->writeRaw(ResizeRequest);
      resizeAsked_ = true;
    }
    dirtyAll_ = true;
    return;
  }
  small_.reset();
  if (!havePresent_) return;
  noticeShown_ = false;
  const std::string& frame = writer_->frame(wanted_, dirtyAll_ ? nullptr : &shown_, wantedCursor_,
                                           screen_->rows(), screen_->columns());
  if (!frame.empty()) {
    screen_->writeRaw(frame);
    link_.wrote(frame.size(), nowUs());
  }
  shown_ = wanted_;
  dirtyAll_ = false;
}

void TerminalBackend::invalidate() {
  if (!screen_) return;
  dirtyAll_ = true;
}

void TerminalBackend::handleResize() {
  if (!signals_ || !screen_ || !signals_->takeResize()) return;
  winsize ws{};
  if (::ioctl(options_.outputFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  screen_->resize(ws.ws_row, ws.ws_col);
  armEmergencyRestore();  // the last row may have moved
  dirtyAll_ = true;
  noticeShown_ = false;
  draw();
}

void TerminalBackend::handleJobControl() {
  if (!signals_ || !screen_) return;
  if (signals_->takeStop()) {
    giveBack();
    signals_->stopUntilContinued();
    takeBack();
  } else if (signals_->takeContinue()) {
    // Stopped by a signal no program can catch: the shell may have had the
    // terminal meanwhile, so it is given back and taken again as a whole.
    giveBack();
    takeBack();
  }
}

void TerminalBackend::giveBack() {
  emergency_->disarm();  // the shell's terminal while stopped: nothing to give back
  screen_->writeRaw(writer_->normalState() + std::string(mouse_ ? MouseOff : ""));
  screen_->suspend();
}

void TerminalBackend::takeBack() {
  armEmergencyRestore();
  screen_->takeTerminal();
  if (mouse_) screen_->writeRaw(MouseOn);
  dirtyAll_ = true;  // the alternate screen comes back cleared
  noticeShown_ = false;
  draw();
}

bool TerminalBackend::endRequested() const {
  return (signals_ && signals_->endingSignal() != 0) || hungUp_;
}

void TerminalBackend::throwIfEnding() const {
  if (signals_ && signals_->endingSignal() != 0) throw TerminalSignal(signals_->endingSignal());
  if (hungUp_) throw TerminalSignal(SIGHUP);
}

void TerminalBackend::decode(std::uint64_t now) {
  while (auto e = decoder_.next(now)) {
    if (e->mouse && !kit::FullScreen.contains(e->x, e->y)) continue;  // beside the screen
    events_.push(*e);
  }
  if (!tooSmall()) return;
  // Keys typed blind are not taken, but for the ways out the notice names.
  while (auto e = events_.take()) takeWhileTooSmall(*e);
}

void TerminalBackend::takeWhileTooSmall(const kit::InputEvent& e) {
  const SmallTerminal::Outcome outcome = small_.take(e);
  if (outcome == SmallTerminal::Outcome::Changed) {
    noticeShown_ = false;
    draw();
  } else if (outcome != SmallTerminal::Outcome::None && leave_ == SmallTerminal::Outcome::None) {
    leave_ = outcome;
  }
}

void TerminalBackend::throwIfAskedToLeave() {
  const SmallTerminal::Outcome leave = std::exchange(leave_, SmallTerminal::Outcome::None);
  if (leave == SmallTerminal::Outcome::Break) throw kit::BreakRequested();
  if (leave == SmallTerminal::Outcome::Exit) throw kit::ExitRequested();
}

void TerminalBackend::readInput() {
  std::array<char, 512> buf{};
  const ssize_t n = ::read(options_.inputFd, buf.data(), buf.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    hungUp_ = true;
    return;
  }
  const std::uint64_t now = nowMs();
  decode(now);  // an Esc held from before is decided before new bytes join it
  decoder_.feed(charset_.typed(std::string_view(buf.data(), static_cast<std::size_t>(n))), now);
  decode(now);
}

void TerminalBackend::waitAndRead(int timeoutMs) {
  pollfd pfd{options_.inputFd, POLLIN, 0};
  const timespec ts = toTimespec(std::max(timeoutMs, 0));
  int r = ::ppoll(&pfd, 1, timeoutMs < 0 ? nullptr : &ts, signals_ ? signals_->waitMask() : nullptr);
  // Input already there when a signal cut the wait short was typed before the
  // resize (or the end request) was seen, so it is judged by the old state.
  if (r < 0) r = ::poll(&pfd, 1, 0);
  if (r > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) readInput();
}

std::optional<kit::InputEvent> TerminalBackend::takeEvent() {
  decode(nowMs());
  return events_.take();
}

std::optional<kit::InputEvent> TerminalBackend::waitInput(int timeoutMs) {
  if (!screen_) throw TerminalSignal(SIGHUP);  // no terminal left to read
  const std::uint64_t start = nowMs();
  for (;;) {
    handleJobControl();
    handleResize();
    throwIfEnding();
    auto e = takeEvent();
    throwIfAskedToLeave();
    if (e) return e;
    const std::uint64_t now = nowMs();
    std::int64_t wait = -1;
    if (timeoutMs >= 0) {
      if (now >= start + static_cast<std::uint64_t>(timeoutMs)) return std::nullopt;
      wait = static_cast<std::int64_t>(start + timeoutMs - now);
    }
    if (const auto due = decoder_.deadline()) {
      const auto untilDue = static_cast<std::int64_t>(*due > now ? *due - now : 0);
      wait = wait < 0 ? untilDue : std::min(wait, untilDue);
    }
    waitAndRead(static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
  }
}

bool TerminalBackend::inputPending() {
  if (!screen_) return false;
  handleJobControl();
  handleResize();
  throwIfEnding();
  waitAndRead(0);
  throwIfEnding();
  decode(nowMs());
  throwIfAskedToLeave();
  return !events_.empty();
}

bool TerminalBackend::behind() {
  if (!screen_) return false;
  // Behind the notice nothing drawn is seen: a splash or an animation played
  // there would only hold the user, and for a time that the output queue decides.
  if (tooSmall()) return true;
  if (!events_.empty()) return true;
  pollfd pfd{options_.inputFd, POLLIN, 0};
  if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0) return true;
  return link_.behind(nowUs());
}

void TerminalBackend::beep() {
  if (screen_) screen_->bell();
}

void TerminalBackend::sleepMs(int ms) {
  // Output only: a request to end cuts the pause short and is answered at
  // the next input wait, so a pause is safe anywhere, destructors included.
  const std::uint64_t until = nowMs() + static_cast<std::uint64_t>(std::max(ms, 0));
  for (;;) {
    handleJobControl();
    handleResize();
    if (endRequested()) return;
    const std::uint64_t now = nowMs();
    if (now >= until) return;
    const timespec ts = toTimespec(static_cast<int>(until - now));
    ::ppoll(nullptr, 0, &ts, signals_ ? signals_->waitMask() : nullptr);
  }
}

}  // namespace terminal
