// A thread of the results layer starts with every signal blocked, so it
// inherits the mask: signals reach the program's own thread, where they are
// awaited, and a write past a file-size limit fails with EFBIG instead of
// ending the program.
#pragma once

#include <signal.h>

namespace results {

class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace results
