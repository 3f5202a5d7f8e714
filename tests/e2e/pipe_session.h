// A program on pipes: standard input, output and error are pipes of the
// test, so what it writes is read byte for byte, with no terminal between.
//
//   e2e::PipeSession p(e2e::binPath("tst"), {"--take", ...}, options);
//   ASSERT_TRUE(p.waitForOutput("Ваш ответ: "));
//   p.send("2\n");
//   p.closeInput();
//   auto status = p.waitExit();
//
// Every wait reads while it waits and ends at its condition or its timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_harness.h"

namespace e2e {

class PipeSession {
 public:
  // The environment and working directory of `options`; its size is unused.
  PipeSession(const std::string& program, const std::vector<std::string>& args, const PtyOptions& options);
  ~PipeSession();  // a child still running is killed
  PipeSession(const PipeSession&) = delete;
  PipeSession& operator=(const PipeSession&) = delete;

  void send(std::string_view bytes);
  void closeInput();
  // Waits until standard output holds `utf8` `times` times in all.
  bool waitForOutput(std::string_view utf8, int times = 1, std::chrono::milliseconds timeout = DefaultTimeout);
  // Reads both outputs to their end and reaps the program.
  std::optional<ExitStatus> waitExit(std::chrono::milliseconds timeout = DefaultTimeout);

  const std::string& output() const { return out_; }
  const std::string& errors() const { return err_; }

 private:
  bool readSome(int timeoutMs);  // false when both outputs closed

  pid_t pid_ = -1;
  int in_ = -1, outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
  std::optional<ExitStatus> status_;
};

}  // namespace e2e
