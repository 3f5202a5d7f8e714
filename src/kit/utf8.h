// The one UTF-8 reader of the program: strict, as the standard has it, so that
// no byte sequence can stand for a character other than its own shortest form.
#pragma once

#include <cstddef>
#include <string_view>

namespace kit::utf8 {

// What the bytes at the front of a string are.
struct Decoded {
  enum Kind {
    Char,       // a well-formed sequence: `c`, `length` bytes
    Invalid,    // the first byte starts no well-formed sequence; `length` is 1
    Truncated,  // a well-formed start that the string ends inside; `length` bytes so far
  } kind;
  char32_t c = 0;
  std::size_t length = 1;
};

// Decodes the sequence at the front of `s` (not empty). Refused as Invalid:
// bytes 80..C1 and F5..FF as a lead, a lead not followed by the continuation
// it needs, overlong forms (C0 AF for "/", E0 80 80, F0 80 80 80), surrogates
// (ED A0..BF) and anything above U+10FFFF (F4 90.., F5..). Truncated is told
// only while every byte there is could still begin a well-formed sequence.
Decoded decode(std::string_view s);

}  // namespace kit::utf8
