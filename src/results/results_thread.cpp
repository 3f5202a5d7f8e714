/*
 * Runs a body on a pthread with a chosen stack size and hands its exception to the joiner. The
 * constructor puts the body in the heap-held Shared and creates the thread; run calls the body
 * there, and join collects what it threw. The new thread may write Shared until pthread_join
 * returns, so thrown is read only after that.
 */
#include "results/results_thread.h"

#include <signal.h>

#include <array>
#include <utility>

namespace results {
namespace {

// Raised by the thread's own fault: blocking one makes the kernel kill with
// the default action, past every handler.
constexpr std::array Synchronous{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

class AsynchronousSignalsBlocked {
 public:
  AsynchronousSignalsBlocked() {
    sigset_t set;
    sigfillset(&set);
    for (const int sig : Synchronous) sigdelset(&set, sig);
    // SIG_SETMASK replaces the whole mask, so the faults are open even if the caller had blocked
    // them.
    pthread_sigmask(SIG_SETMASK, &set, &old_);
  }
  ~AsynchronousSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked&) = delete;
  AsynchronousSignalsBlocked& operator=(const AsynchronousSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

class ThreadAttributes {
 public:
  explicit ThreadAttributes(std::size_t stack) {
    pthread_attr_init(&attr_);
    pthread_attr_setstacksize(&attr_, stack);
  }
  ~ThreadAttributes() { pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  const pthread_attr_t* get() const { return &attr_; }

 private:
  pthread_attr_t attr_;
};

}  // namespace

struct ResultsThread::Shared {
  std::function<void()> body;
  std::exception_ptr thrown;
};

ResultsThread::ResultsThread(std::function<void()> body, std::size_t stack)
    : shared_(std::make_unique<Shared>(Shared{std::move(body), nullptr})) {
  const ThreadAttributes attributes(stack);
  const AsynchronousSignalsBlocked blocked;  // the new thread inherits the mask
  error_ = pthread_create(&thread_, attributes.get(), &ResultsThread::run, shared_.get());
  started_ = error_ == 0;
}

void* ResultsThread::run(void* shared) {
  auto& s = *static_cast<Shared*>(shared);
  try {
    s.body();
  } catch (...) {
    // An exception leaving the thread's start function would end the program through
    // std::terminate.
    s.thrown = std::current_exception();
  }
  return nullptr;
}

std::exception_ptr ResultsThread::join() {
  // Also covers a default-constructed object, whose shared_ is null, and a second join.
  if (!started_) return nullptr;
  pthread_join(thread_, nullptr);
  started_ = false;
  return std::exchange(shared_->thrown, nullptr);
}

// Joining first keeps Shared alive until the body ends; an exception not yet collected is dropped.
ResultsThread::~ResultsThread() { static_cast<void>(join()); }

}  // namespace results
