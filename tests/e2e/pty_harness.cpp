/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * Bytes read from the master go to a raw log and to libvterm, whose callbacks update the session's
 * cursor, mode flags and scrollback, while cell contents are asked of libvterm on demand. The
 * waiting calls drive that reading, so the screen queries show only what has been read so far.
 * Once the master reports its end, closed_ stays set and reading stops; once the child is reaped,
 * status_ is set and its pid is no longer signalled.
 */
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "exec_image.h"

#include "kit/cp866.h"

namespace e2e {
namespace {

// Stops at the first zero code point, so a cell's base character and its combining marks come out
// together. An empty cell gives a blank, which keeps later text in its column.
std::string utf8Of(const uint32_t* chars, int n) {
  std::string out;
  for (int i = 0; i < n && chars[i] != 0; ++i) kit::cp866::appendUtf8(out, chars[i]);
  return out.empty() ? " " : out;
}

// A direct RGB colour also gives -1, the same as the default colour.
int paletteIndex(const VTermColor& c, bool isDefault) {
  if (isDefault || !VTERM_COLOR_IS_INDEXED(&c)) return -1;
  return c.indexed.idx;
}

// The child starts as a shell would start it: every signal at its default
// action and none blocked, whatever the test process itself ignores or
// blocks (dispositions and the mask survive exec); no core files in the
// test's directory; the file-size limit asked for.
void startAsFromAShell(const PtyOptions& options) {
  for (int sig = 1; sig < NSIG; ++sig) {
    // The system refuses a new action for these two.
    if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  // Only the soft limit drops to 0; the hard limit read just before is written back unchanged.
  core.rlim_cur = 0;
  ::setrlimit(RLIMIT_CORE, &core);
  if (options.fileSizeLimit) {
    const rlimit size{*options.fileSizeLimit, *options.fileSizeLimit};
    // In the forked child a failed step ends with _exit, which skips the exit handlers and stream
    // flushing copied from the test process. The code tells the step: 124 a limit, 125 the
    // terminal, 126 the directory, 127 the exec.
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(124);
  }
  if (options.descriptorLimit) {
    const rlimit open{*options.descriptorLimit, *options.descriptorLimit};
    if (::setrlimit(RLIMIT_NOFILE, &open) != 0) ::_exit(124);
  }
}

std::string trimRight(std::string s) {
  // For "ab  " the last non-blank is at 1 and the erase starts at 2. With nothing but blanks the
  // search gives npos, and npos + 1 wraps to 0, so the whole string goes.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

// Static functions, because libvterm takes plain C callbacks; user carries the PtySession given at
// registration. They run inside vterm calls made by the session, on the same thread.
struct VTermHooks {
  static int setTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN: s->altScreen_ = val->boolean != 0; break;
      case VTERM_PROP_CURSORVISIBLE: s->cursor_.visible = val->boolean != 0; break;
      case VTERM_PROP_MOUSE: s->mouseMode_ = val->number; break;
      default: break;
    }
    return 1;
  }
  static int moveCursor(VTermPos pos, VTermPos, int, void* user) {
    auto* s = static_cast<PtySession*>(user);
    // libvterm counts from 0 and the harness from 1: row 0, column 4 becomes x 5, y 1.
    s->cursor_.x = pos.col + 1;
    s->cursor_.y = pos.row + 1;
    return 1;
  }
  static int pushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string line;
    for (int i = 0; i < cols; ++i) line += utf8Of(cells[i].chars, VTERM_MAX_CHARS_PER_CELL);
    static_cast<PtySession*>(user)->scrollback_.push_back(trimRight(line));
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    // The terminal's answers (cursor reports and the like) go back to the program.
    auto* session = static_cast<PtySession*>(user);
    if (session->master_ >= 0) {
      const ssize_t n = ::write(session->master_, s, len);
      (void)n;
    }
  }
};

namespace {
// The entries are positional, in the order libvterm declares them. libvterm keeps the pointer, not
// a copy, so the table must outlive every session.
const VTermScreenCallbacks ScreenCallbacks{
    nullptr, nullptr, VTermHooks::moveCursor, VTermHooks::setTermProp, nullptr, nullptr,
    VTermHooks::pushLine, nullptr};
}  // namespace

std::string binPath(const std::string& name) {
  // Absolute, so that it still names the binary after the child's chdir.
  const char* dir = std::getenv("TST_BIN_DIR");
  return std::filesystem::absolute(std::filesystem::path(dir ? dir : "build/bin") / name).string();
}

// Press and release differ only in the final letter, M or m: mousePress(5, 3, 0) gives ESC[<0;5;3M
// and then ESC[<0;5;3m.
std::string mousePress(int x, int y, int button) {
  const std::string at = std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y);
  return "\x1b[<" + at + "M\x1b[<" + at + "m";
}

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const PtyOptions& options)
    : columns_(options.columns), rows_(options.rows) {
  // Prepared before the fork, so that the child has only to pass the ready arrays to execve.
  ExecImage image(program, args, options.environment);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  // openpty and fork apart (as forkpty does inside), so that the modes are
  // read before the program can change them.
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  ::tcgetattr(slave, &startModes_);
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(slave);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    ::close(master_);
    startAsFromAShell(options);
    // Starts a new session with the slave as its controlling terminal and as descriptors 0 to 2.
    // Without this, Ctrl-C and window changes would raise no signals in the program.
    if (::login_tty(slave) != 0) ::_exit(125);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(program.c_str(), image.argv(), image.envp());
    ::_exit(127);
  }
  ::close(slave);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Stays -1 where the kernel has no such call; waitExit then waits by waitpid instead.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, options.utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, VTermHooks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // Registered before the reset below, so that the properties the reset reports reach the session.
  // The alternate screen must be enabled too, or libvterm ignores a switch to it and altScreen_
  // never turns true.
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // A reaped pid may already belong to another process, so the kill depends on status_ being
  // unset. The blocking reap leaves no zombie.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
  if (pidfd_ >= 0) ::close(pidfd_);
  if (vt_) vterm_free(vt_);
}

// A write may take only part of the bytes, so the rest is sent in further turns. An error other
// than an interruption drops what is left without telling the caller.
void PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtySession::resize(int columns, int rows) {
  // Output already waiting was drawn for the old size and must be parsed at that size.
  pump();
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void PtySession::signal(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

bool PtySession::stopped() const {
  if (pid_ <= 0 || status_) return false;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // pid (comm) state ...: the name may hold blanks and parentheses.
  const auto close = line.rfind(')');
  // In "42 (a) b) T 1" the last parenthesis closes the name and the state stands two characters
  // on. An unreadable file leaves the line empty and gives false.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
}

// Makes one poll and at most one read. True means only that the terminal is still open: a timeout
// or an interrupted poll gives true as well, with nothing read.
bool PtySession::readSome(int timeoutMs) {
  if (closed_) return false;
  pollfd pfd{master_, POLLIN, 0};
  const int r = ::poll(&pfd, 1, timeoutMs);
  if (r <= 0) return true;
  char buf[4096];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {  // EIO: every slave descriptor is closed
    closed_ = true;
    return false;
  }
  output_.append(buf, static_cast<std::size_t>(n));
  // The hooks run inside this call, and the terminal's answers are written back to the program
  // from here.
  vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
  return true;
}

void PtySession::pump() {
  while (!closed_) {
    pollfd pfd{master_, POLLIN, 0};
    // Needs its own poll, since readSome does not tell a timeout from a read; without it the loop
    // would spin on a quiet program.
    if (::poll(&pfd, 1, 0) <= 0) return;
    if (!readSome(0)) return;
  }
}

// The condition is tested at least once, after a pump, even with a zero timeout.
bool PtySession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  pump();
  while (!condition()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Slices of at most 50 ms recheck a condition that depends on something other than output,
    // such as a file: 120 ms left waits 50, 30 left waits 30.
    if (!readSome(static_cast<int>(std::min<long long>(left.count(), 50)))) {
      return condition();  // nothing more can come
    }
    pump();  // judge whole updates, not the first piece of one
  }
  return true;
}

bool PtySession::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
  return waitFor([&] { return contains(utf8); }, timeout);
}

void PtySession::reap(bool block) {
  int st = 0;
  const pid_t r = ::waitpid(pid_, &st, block ? 0 : WNOHANG);
  // 0 (still running) or -1 leaves status_ as it was. Stops are not asked for, so a result here
  // means an exit or a death by signal.
  if (r != pid_) return;
  status_ = WIFSIGNALED(st) ? ExitStatus{true, WTERMSIG(st)} : ExitStatus{false, WEXITSTATUS(st)};
}

// Ends early only when the child is reaped and the terminal closed. If a descendant keeps the
// slave open, the known status is still returned, but only after the full timeout.
std::optional<ExitStatus> PtySession::waitExit(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    reap(false);
    // The program's last writes may still be on their way through the
    // pseudo-terminal: read on until its side is closed.
    if (status_ && closed_) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int slice = static_cast<int>(std::min<long long>(left.count(), 50));
    if (!closed_) {
      readSome(slice);
    } else if (pidfd_ >= 0) {
      pollfd pfd{pidfd_, POLLIN, 0};  // readable once the child has ended
      ::poll(&pfd, 1, slice);
    } else {
      reap(true);
    }
  }
  pump();
  return status_;
}

ScreenCell PtySession::cell(int x, int y) const {
  VTermScreenCell c{};
  ScreenCell out;
  // A position off the screen gives the default cell, whose text is empty, not a blank.
  if (!vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &c)) return out;
  out.text = utf8Of(c.chars, VTERM_MAX_CHARS_PER_CELL);
  out.fg = paletteIndex(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
  out.bg = paletteIndex(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  return out;
}

std::string PtySession::text(int x, int y, int count) const {
  std::string out;
  // Clipped at the right edge: text(78, 1, 10) on 80 columns reads three cells.
  for (int i = 0; i < count && x + i <= columns_; ++i) out += cell(x + i, y).text;
  return out;
}

std::string PtySession::row(int y) const { return trimRight(text(1, y, columns_)); }

// Searches row by row, so text wrapped over two rows is not found. Rows are not trimmed, so a
// search text may end in blanks.
bool PtySession::contains(std::string_view utf8) const {
  for (int y = 1; y <= rows_; ++y) {
    if (text(1, y, columns_).find(utf8) != std::string::npos) return true;
  }
  return false;
}

std::string PtySession::dump() const {
  std::string out = "screen " + std::to_string(columns_) + "x" + std::to_string(rows_) + ":\n";
  for (int y = 1; y <= rows_; ++y) out += "|" + row(y) + "\n";
  return out;
}

bool PtySession::normalMode() const {
  const auto lastOn = output_.rfind("\x1b[?1h");
  const auto lastOff = output_.rfind("\x1b[?1l");
  // The later of the two sequences decides: on at byte 10 and off at byte 200 means off, and never
  // switched on counts as off.
  const bool appCursor = lastOn != std::string::npos && (lastOff == std::string::npos || lastOff < lastOn);
  return !altScreen_ && cursor_.visible && mouseMode_ == 0 && !appCursor && ttyModesRestored();
}

bool PtySession::ttyModesRestored() const {
  // The master reports the modes of its slave, even after the program ended.
  termios now{};
  if (::tcgetattr(master_, &now) != 0) return false;
  // Control flags and special characters are not compared.
  return now.c_iflag == startModes_.c_iflag && now.c_oflag == startModes_.c_oflag &&
         now.c_lflag == startModes_.c_lflag;
}

}  // namespace e2e
