#include "terminal/emergency_restore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace terminal {
namespace {

// What the handler may touch: prepared before any signal can need it. It is
// the only state a handler can reach; EmergencyRestore writes it.
struct Prepared {
  // Atomic, not only volatile: a results thread's fault reads it while the
  // main thread's handler clears it, and its store orders the fields' writes
  // before it for whichever thread's handler reads them.
  std::atomic<int> armed{0};
  pid_t mainThread = 0;  // the thread that draws the screen
  int fd = -1;
  termios modes{};
  std::size_t length = 0;
  char bytes[EmergencyRestore::MaxBytes]{};
};
Prepared prepared;
static_assert(std::atomic<int>::is_always_lock_free, "the handler's flag must be safe in a signal handler");

// Big enough for the handler and the libc calls it makes, whatever the
// system's minimum; static, as the handler may run when memory is gone.
alignas(16) char handlerStack[64 * 1024];

void giveTerminalBack() {
  const char* p = prepared.bytes;
  std::size_t left = prepared.length;
  while (left > 0) {
    const ssize_t n = ::write(prepared.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone: nothing more can be given back
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // TCSANOW: waiting for the output to drain could hold a dying process on a
  // terminal that reads nothing.
  ::tcsetattr(prepared.fd, TCSANOW, &prepared.modes);
}

extern "C" void onFatalSignal(int sig);

struct sigaction fatalAction() {
  struct sigaction sa {};
  sa.sa_handler = onFatalSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  return sa;
}

// A fault on another thread (a results thread): the main thread may be
// drawing the screen, and would draw on after the terminal was given back.
// So the signal is passed to it, to give the terminal back where no frame is
// being written and end the process, while this thread waits, a bounded
// time; should the main thread not take it, this one gives the terminal back.
void passToTheMainThread(int sig) {
  const struct sigaction again = fatalAction();
  ::sigaction(sig, &again, nullptr);  // SA_RESETHAND took it off on entry
  if (::tgkill(::getpid(), prepared.mainThread, sig) != 0) return;
  const timespec tick{0, 10'000'000};
  for (int waited = 0; waited < 200 && prepared.armed != 0; ++waited) ::nanosleep(&tick, nullptr);
  if (prepared.armed != 0) return;
  for (int waited = 0; waited < 200; ++waited) ::nanosleep(&tick, nullptr);
}

extern "C" void onFatalSignal(int sig) {
  const int savedErrno = errno;
  if (prepared.armed != 0 && ::gettid() != prepared.mainThread) passToTheMainThread(sig);
  // Given back once, by whichever thread's handler takes the flag first.
  if (prepared.armed.exchange(0) != 0) giveTerminalBack();
  errno = savedErrno;
  // The handler was reset to the default on entry (SA_RESETHAND) and the
  // signal is blocked until it returns: raised now it takes its default
  // action then. A fault's own signal would come again anyway, as the
  // faulting instruction runs again; a sent one would not.
  ::raise(sig);
}

}  // namespace

EmergencyRestore::EmergencyRestore() {
  prepared.armed = 0;
  prepared.mainThread = ::gettid();
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  stackInstalled_ = ::sigaltstack(&stack, &oldStack_) == 0;
  const struct sigaction sa = fatalAction();
  for (std::size_t i = 0; i < Fatal.size(); ++i) {
    sigaction(Fatal[i], &sa, &oldActions_[i]);
    // A signal the parent ignores (SIGQUIT under nohup-like starts) stays ignored.
    if (oldActions_[i].sa_handler == SIG_IGN) sigaction(Fatal[i], &oldActions_[i], nullptr);
  }
}

EmergencyRestore::~EmergencyRestore() {
  disarm();
  for (std::size_t i = 0; i < Fatal.size(); ++i) sigaction(Fatal[i], &oldActions_[i], nullptr);
  if (stackInstalled_) ::sigaltstack(&oldStack_, nullptr);
}

void EmergencyRestore::arm(int fd, std::string_view bytes, const termios& modes) {
  // Disarmed while it changes, so a signal meanwhile never sees half of it.
  prepared.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  prepared.fd = fd;
  prepared.modes = modes;
  prepared.length = std::min(bytes.size(), MaxBytes);
  std::memcpy(prepared.bytes, bytes.data(), prepared.length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  prepared.armed = 1;
}

void EmergencyRestore::disarm() {
  prepared.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace terminal
