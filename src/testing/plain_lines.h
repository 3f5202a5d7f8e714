// Plain lines: what a run in plain line mode reads and writes. Texts are code
// page 866; the device converts them to the locale's set and keeps every
// control byte but the line end out of what it writes.
#pragma once

#include <optional>
#include <string_view>

#include "kit/console.h"
#include "kit/types.h"

namespace testrun {

class PlainLines {
 public:
  virtual ~PlainLines() = default;
  // Text; '\n' ends a line. Text without one is a prompt, left open.
  virtual void write(std::string_view text) = 0;
  // A line typed (without its line end), or nothing at the end of the input.
  // A character code page 866 has no form for is NUL.
  virtual std::optional<kit::Text> readLine() = 0;
};

// The log of a plain run: the console's messages as whole lines. CR goes back
// to the line's start and what follows overwrites it (the progress figures of
// the results file), BS goes back one, BEL is dropped; trailing blanks go.
class PlainConsole final : public kit::Console {
 public:
  explicit PlainConsole(PlainLines& lines) : lines_(lines) {}
  ~PlainConsole() override { flush(); }
  PlainConsole(const PlainConsole&) = delete;
  PlainConsole& operator=(const PlainConsole&) = delete;

  void write(std::string_view text) override;
  // A line begun and not ended is written out.
  void flush();

 private:
  PlainLines& lines_;
  kit::Text line_;
  std::size_t column_ = 0;
};

}  // namespace testrun
