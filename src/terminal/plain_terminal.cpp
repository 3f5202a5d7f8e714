#include "terminal/plain_terminal.h"

#include <unistd.h>

#include <cerrno>

#include "files/write_all.h"
#include "kit/cp866.h"

namespace terminal {

namespace {

std::string printable(std::string_view cp866) {
  std::string out(cp866);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\n' && c != '\t') || b == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

PlainTerminal::PlainTerminal(int inputFd, int outputFd, TerminalCharset charset)
    : in_(inputFd), out_(outputFd), charset_(std::move(charset)), echoed_(isatty(inputFd) == 1) {}

void PlainTerminal::write(std::string_view cp866) {
  if (cp866.empty()) return;
  promptOpen_ = cp866.back() != '\n';
  files::writeAll(out_, charset_.text(printable(cp866)));
}

bool PlainTerminal::fill() {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

std::optional<kit::Text> PlainTerminal::readLine() {
  std::size_t end;
  while ((end = pending_.find('\n')) == std::string::npos && !ended_) {
    if (pending_.size() > MaxLine) pending_.resize(MaxLine);
    if (!fill()) ended_ = true;
  }
  if (end == std::string::npos && pending_.empty()) {
    // The prompt's line is ended before whatever comes next.
    if (promptOpen_) files::writeAll(out_, "\n");
    promptOpen_ = false;
    return std::nullopt;
  }
  std::string bytes = pending_.substr(0, end);
  pending_.erase(0, end == std::string::npos ? pending_.size() : end + 1);
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  if (bytes.size() > MaxLine) bytes.resize(MaxLine);
  // What was typed is not shown back by a pipe or a file: the prompt's line
  // is ended here, so each answer leaves one line as on a terminal.
  if (!echoed_ && promptOpen_) files::writeAll(out_, "\n");
  promptOpen_ = false;
  return kit::cp866::fromUtf8(charset_.typed(bytes), NoForm);
}

}  // namespace terminal
