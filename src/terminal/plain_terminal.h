// Plain line mode on a terminal, a serial line, a pipe or a file: text in the
// locale's character set, nothing but printable characters, TAB and the line
// end; lines read as the terminal's own cooked mode edits them. No mode of
// the terminal is changed and no escape sequence is ever sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/types.h"
#include "terminal/terminal_charset.h"

namespace terminal {

class PlainTerminal {
 public:
  PlainTerminal(int inputFd, int outputFd, TerminalCharset charset);

  // Code page 866 text; '\n' ends a line, every other control byte (and DEL)
  // becomes a blank. A failed write (a closed pipe) is ignored: the run goes
  // on and is recorded.
  void write(std::string_view cp866);
  // The next line (code page 866, without CR LF), or nothing at the end of the
  // input or when it cannot be read. A line longer than MaxLine keeps its start.
  // A character code page 866 has no form for is NoForm, so that no reply is
  // changed into another without a word.
  std::optional<kit::Text> readLine();

  static constexpr std::size_t MaxLine = 1024;
  static constexpr char NoForm = '\0';

 private:
  bool fill();

  int in_, out_;
  TerminalCharset charset_;
  bool echoed_;         // the input is a terminal, which shows what is typed
  bool promptOpen_ = false;
  std::string pending_;  // read and not yet taken
  bool ended_ = false;
};

}  // namespace terminal
