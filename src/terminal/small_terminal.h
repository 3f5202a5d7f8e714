// What a terminal smaller than the screen shows and takes: a notice that
// names the size needed and the size now and how to leave (Russian and
// English). Of the keys typed meanwhile (blind) only Ctrl+C, which ends the
// program as the break does, and Alt+X, which asks the exit question in the
// notice itself, are taken; "Y" then leaves, "N" or Esc takes the question
// back. Every other key and press is dropped.
#pragma once

#include <vector>

#include "kit/backend.h"
#include "kit/types.h"

namespace terminal {

class SmallTerminal {
 public:
  enum class Outcome { None, Changed, Break, Exit };

  // The notice's lines, code page 866, for a terminal of columns x rows.
  std::vector<kit::Text> notice(int columns, int rows) const;
  // A key or press typed while the notice stands.
  Outcome take(const kit::InputEvent& e);
  // Big enough again: a question still open is dropped.
  void reset() { asking_ = false; }

 private:
  bool asking_ = false;
};

}  // namespace terminal
