/*
 * Turns UTF-8 text into lines of tokens, each token with its place for error messages. lexSource
 * cuts the text at line feeds and gives every line to its own LineLexer, which decodes one
 * character at a time: peek() looks and checks, advance() moves on. Words keep their UTF-8 bytes,
 * while strings are changed to code page 866 as they are read. The first fault throws a
 * SourceError without a file name, which the caller has to fill in.
 */
#include "source_lexer.h"

#include <cstdio>

#include "kit/cp866.h"

namespace tstbib {
namespace {

// One decoded character of the source and where it stands.
struct Char {
  char32_t code = 0;
  std::size_t length = 0;  // its bytes in the UTF-8 text
};

SourceError errorAt(int line, int column, std::string message) {
  return SourceError{"", Position{line, column}, std::move(message)};
}

// Needs i inside s. The lead byte gives the number of further bytes and the top bits, and each
// further byte adds six bits: D0 96 starts with 0x10 and becomes 0x10 << 6 | 0x16 = U+0416.
Char decode(std::string_view s, std::size_t i, int line, int column) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  int extra = 0;
  char32_t code = 0;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; code = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; code = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; code = b0 & 0x07; }
  else throw errorAt(line, column, "the file is not valid UTF-8 here");
  // i + extra is the last byte of the sequence, so a character cut off by the end of the line is
  // refused before the loop reads past it.
  if (i + extra >= s.size())
    throw errorAt(line, column, "the file is not valid UTF-8 here");
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) throw errorAt(line, column, "the file is not valid UTF-8 here");
    code = (code << 6) | (b & 0x3F);
  }
  // The smallest code each length may carry, indexed by extra. C0 80 would decode to 0, which is
  // below 0x80, so such overlong forms are refused along with the surrogates.
  static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    throw errorAt(line, column, "the file is not valid UTF-8 here");
  return {code, static_cast<std::size_t>(extra + 1)};
}

std::string codeName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The code page 866 byte of a text character: ASCII and the letters and box
// characters of the upper half. The PC symbols of the control bytes are not
// text: a bullet must not become a bell.
std::optional<kit::Byte> textByte(char32_t c) {
  // Control codes pass here as well; string() refuses the raw ones before it asks.
  if (c < 0x80) return static_cast<kit::Byte>(c);
  const auto b = kit::cp866::fromCodePoint(c);
  if (b && *b >= 0x80) return b;
  return std::nullopt;
}

int hexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// Holds a view of one line, so the source text must outlive it. pos_ counts bytes and column_
// counts characters; advance() moves both, which keeps error columns right after multi-byte
// characters.
class LineLexer {
 public:
  LineLexer(std::string_view text, int line) : text_(text), line_(line) {}

  std::vector<Token> tokens() {
    std::vector<Token> out;
    while (!done()) {
      const Char c = peek();
      if (c.code == ' ' || c.code == '\t') { advance(c); continue; }
      // A # inside quotes never gets here, as string() has consumed it. The rest of a comment is
      // not even decoded.
      if (c.code == '#') break;
      if (c.code == '"') out.push_back(string());
      else out.push_back(word());
    }
    return out;
  }

 private:
  bool done() const { return pos_ >= text_.size(); }
  Char peek() const {
    const Char c = decode(text_, pos_, line_, column_);
    if (c.code == 0xFEFF) {
      throw errorAt(line_, column_, "a byte order mark (U+FEFF) stands inside the file; only the file's "
                                    "first bytes may hold one: remove it");
    }
    if (c.code == '\r') {
      throw errorAt(line_, column_, "a carriage return (CR) stands alone inside a line; save the file with "
                                    "LF or CR LF line ends");
    }
    return c;
  }
  void advance(const Char& c) { pos_ += c.length; ++column_; }

  // Called on a character that is no blank, quote or #, so it consumes at least one or throws;
  // otherwise tokens() would loop forever. A quote or # ends the word without a blank: a"b" is a
  // word and a string.
  Token word() {
    Token t{Token::Kind::Word, "", {line_, column_}};
    while (!done()) {
      const Char c = peek();
      if (c.code == ' ' || c.code == '\t' || c.code == '"' || c.code == '#') break;
      if (c.code < 0x20 || c.code == 0x7F)
        throw errorAt(line_, column_, "a control character stands outside a string");
      t.text.append(text_.substr(pos_, c.length));
      advance(c);
    }
    return t;
  }

  Token string() {
    Token t{Token::Kind::String, "", {line_, column_}};
    advance(peek());  // the opening quote
    for (;;) {
      if (done()) throw errorAt(t.at.line, t.at.column, "the string is not closed on its line");
      const Char c = peek();
      // Kept because escape() moves past the backslash, while its errors should point at it.
      const int column = column_;
      if (c.code == '"') { advance(c); return t; }
      if (c.code == '\\') { advance(c); t.text.push_back(static_cast<char>(escape(column))); continue; }
      if (c.code < 0x20 || c.code == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c.code));
        throw errorAt(line_, column, std::string(c.code == '\t' ? "a tab" : "a control character (" + codeName(c.code) + ")") +
                                         " stands raw in a string; write it as " + hex);
      }
      const auto b = textByte(c.code);
      if (!b) {
        throw errorAt(line_, column, "the character " + std::string(text_.substr(pos_, c.length)) +
                                         " (" + codeName(c.code) + ") has no code page 866 form");
      }
      t.text.push_back(static_cast<char>(*b));
      advance(c);
    }
  }

  // After a backslash: \\, \" or \xHH (any byte).
  kit::Byte escape(int column) {
    const std::string bad = "an unknown escape; write \\\\, \\\" or \\x and two hex digits";
    if (done()) throw errorAt(line_, column, bad);
    const Char c = peek();
    if (c.code == '\\' || c.code == '"') { advance(c); return static_cast<kit::Byte>(c.code); }
    if (c.code != 'x') throw errorAt(line_, column, bad);
    advance(c);
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      // peek() must not be called at the end of the line, so the end counts as no digit. With \x4"
      // the second round fails with value 4, and the message proposes \x04.
      const int d = done() ? -1 : hexDigit(peek().code);
      if (d < 0 && k == 1) {
        throw errorAt(line_, column, "\\x takes two hex digits and has one here; write \\x0" +
                                         std::string(1, "0123456789ABCDEF"[value]) + " for that byte");
      }
      if (d < 0) throw errorAt(line_, column, "\\x takes two hex digits, as in \\x0D, and has none here");
      value = value * 16 + d;
      advance(peek());
    }
    return static_cast<kit::Byte>(value);
  }

  std::string_view text_;
  int line_;
  std::size_t pos_ = 0;
  int column_ = 1;
};

}  // namespace

std::vector<SourceLine> lexSource(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);  // a byte order mark
  std::vector<SourceLine> lines;
  int number = 0;
  // The test on number lets an empty source through once, giving one line without tokens. A final
  // line feed starts no further line.
  while (!utf8.empty() || number == 0) {
    ++number;
    const std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view{} : utf8.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    SourceLine out{number, LineLexer(line, number).tokens()};
    // Lines without tokens are dropped but still counted, so numbers match the source. The parser
    // reads tokens[0] unchecked and depends on this.
    if (!out.tokens.empty()) lines.push_back(std::move(out));
    if (end == std::string_view::npos) break;
  }
  return lines;
}

}  // namespace tstbib
