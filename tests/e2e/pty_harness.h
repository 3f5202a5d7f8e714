// End-to-end harness: runs a program in a pseudo-terminal of a given size and
// reads its screen the way a user would see it, through libvterm.
//
//   e2e::PtyOptions opt;                       // 80 x 25, TERM=xterm-256color
//   opt.workingDirectory = dir;
//   opt.environment["TST_SOMETHING"] = "1";
//   e2e::PtySession s(e2e::binPath("tst"), {}, opt);   // build/bin/tst
//   ASSERT_TRUE(s.waitForText("Выход")) << s.dump();
//   s.send(e2e::keys::F10);
//   EXPECT_EQ(s.cell(1, 1).bg, 7);            // palette index (-1: default)
//   auto status = s.waitExit();               // exit code or signal
//   EXPECT_TRUE(s.normalMode());              // alternate screen off, cursor shown, no mouse, tty modes back
//
// Every wait polls the program's output until its condition holds or the
// timeout passes; none sleeps a fixed time. Texts are UTF-8; positions are
// 1-based, column first.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds DefaultTimeout = 10s;

// $TST_BIN_DIR/name (the build's bin directory).
std::string binPath(const std::string& name);

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string workingDirectory;  // empty: the test's own
  // The child's whole environment (nothing else is inherited).
  std::map<std::string, std::string> environment{
      {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"PATH", "/usr/bin:/bin"}};
  // The largest file the program may write (ulimit -f), in bytes; none: no limit.
  std::optional<rlim_t> fileSizeLimit;
  // The most descriptors the program may hold (ulimit -n); none: as inherited.
  std::optional<rlim_t> descriptorLimit;
  // The screen reads UTF-8; false: one byte a character (an 8-bit terminal).
  bool utf8 = true;
};

struct ScreenCell {
  std::string text;  // UTF-8, " " for an empty cell
  int fg = -1;       // palette index; -1 the terminal's default colour
  int bg = -1;
  bool bold = false, blink = false, reverse = false;
};

struct CursorInfo {
  int x = 1, y = 1;
  bool visible = true;
};

struct ExitStatus {
  bool signalled = false;
  int code = 0;  // the exit status, or the signal number when signalled
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// Bytes a terminal (xterm) sends for keys.
namespace keys {
inline constexpr std::string_view Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H", End = "\x1b[F";
inline constexpr std::string_view PgUp = "\x1b[5~", PgDn = "\x1b[6~";
inline constexpr std::string_view Ins = "\x1b[2~", Del = "\x1b[3~";
inline constexpr std::string_view CtrlHome = "\x1b[1;5H", CtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view CtrlLeft = "\x1b[1;5D", CtrlRight = "\x1b[1;5C";
inline constexpr std::string_view F1 = "\x1bOP", F10 = "\x1b[21~";
inline constexpr std::string_view Enter = "\r", Esc = "\x1b", Tab = "\t", Backspace = "\x7f";
inline constexpr std::string_view AltX = "\x1bx", AltEsc = "\x1b\x1b", CtrlC = "\x03";
}  // namespace keys
// An SGR mouse press (and release) of the left (0), middle (1) or right (2) button.
std::string mousePress(int x, int y, int button = 0);

class PtySession {
 public:
  // Starts program with args (argv[1]...) in a new pseudo-terminal.
  // Throws std::runtime_error when the pseudo-terminal cannot be made.
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const PtyOptions& options = {});
  ~PtySession();  // a child still running is killed
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // --- driving ------------------------------------------------------------
  void send(std::string_view bytes);
  // New window size; the program gets SIGWINCH.
  void resize(int columns, int rows);
  void signal(int sig);
  pid_t pid() const { return pid_; }
  // The program is stopped (job control), as /proc tells.
  bool stopped() const;

  // --- waiting (each reads output while it waits) ---------------------------
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = DefaultTimeout);
  bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = DefaultTimeout);
  // The exit status, or nothing when the program still runs after timeout.
  std::optional<ExitStatus> waitExit(std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads what the program wrote so far without waiting.
  void pump();

  // --- the screen as shown ------------------------------------------------------
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  ScreenCell cell(int x, int y) const;
  std::string text(int x, int y, int count) const;  // UTF-8 of count cells
  std::string row(int y) const;                     // the whole row, trailing blanks cut
  bool contains(std::string_view utf8) const;       // anywhere on the screen
  CursorInfo cursor() const { return cursor_; }
  std::string dump() const;  // every row, for failure messages
  // Rows that scrolled off the top of the primary screen, oldest first.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  // Every byte the program wrote.
  const std::string& output() const { return output_; }

  // --- terminal modes -----------------------------------------------------------
  bool altScreen() const { return altScreen_; }
  bool cursorVisible() const { return cursor_.visible; }
  int mouseMode() const { return mouseMode_; }  // 0: no mouse reporting
  // Alternate screen off, cursor visible, mouse reporting off, the cursor
  // keys out of application mode, and the tty modes (echo, line editing,
  // signals, CR/LF translation) as they were when the program started.
  bool normalMode() const;
  bool ttyModesRestored() const;

 private:
  friend struct VTermHooks;
  bool readSome(int timeoutMs);  // false when the pseudo-terminal closed
  void reap(bool block);

  int master_ = -1;
  int pidfd_ = -1;  // polls for the child's end
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  int columns_, rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::vector<std::string> scrollback_;
  CursorInfo cursor_;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  bool closed_ = false;
  termios startModes_{};  // the new pseudo-terminal's modes, before the program ran
};

}  // namespace e2e
