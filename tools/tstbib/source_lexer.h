// Splits a UTF-8 source into lines of tokens: words (anything between blanks,
// quotes and comments) and strings, which become code page 866 bytes here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source_model.h"

namespace tstbib {

struct Token {
  enum class Kind { Word, String } kind = Kind::Word;
  std::string text;  // a word as written (UTF-8); a string's code page 866 bytes
  Position at;
};

struct SourceLine {
  int number = 0;
  std::vector<Token> tokens;  // empty for blank and comment lines
};

// Throws SourceError (with the file name left empty) at the first fault.
std::vector<SourceLine> lexSource(std::string_view utf8);

}  // namespace tstbib
