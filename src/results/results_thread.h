// A thread of the results layer (the store writer, the spool sender). It
// starts with the asynchronous signals blocked, so they reach the program's
// own thread, where they are awaited, and a write past a file-size limit
// fails with EFBIG; the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, ...) stay
// open, so one on this thread runs the program's emergency restore instead
// of the kernel's default action. Its stack is what the store needs, not
// the 8 MB default, which a memory limit may refuse. A thread that cannot
// start is reported, never thrown; an exception out of its body ends the
// thread and is handed to whoever joins it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace results {

// SQLite, libpq with TLS and the resolver fit in a few hundred kilobytes;
// the sanitizers' frames are several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t ResultsThreadStack = 4 << 20;
#else
inline constexpr std::size_t ResultsThreadStack = 512 << 10;
#endif

class ResultsThread {
 public:
  ResultsThread() = default;
  // Starts `body`; started() is false (error() the errno) when the system
  // would not give the thread.
  explicit ResultsThread(std::function<void()> body, std::size_t stack = ResultsThreadStack);
  // Joins it.
  ~ResultsThread();
  ResultsThread(const ResultsThread&) = delete;
  ResultsThread& operator=(const ResultsThread&) = delete;

  bool started() const { return started_; }
  int error() const { return error_; }
  // Waits for the body to end; what it threw, if anything (once).
  std::exception_ptr join();

 private:
  struct Shared;
  static void* run(void* shared);

  std::unique_ptr<Shared> shared_;
  pthread_t thread_{};
  bool started_ = false;
  int error_ = 0;
};

}  // namespace results
