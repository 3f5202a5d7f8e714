/*
 * Finds which codeset the environment's locale names and builds the tables that turn code page 866
 * text into that set's bytes and typed bytes into UTF-8. forCodeset() does all the iconv work up
 * front; text() and typed() afterwards only look bytes up, or take the UTF-8 path while utf8_
 * holds. Codeset names are compared in squeezed form, since platforms spell them differently.
 */
#include "terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "kit/cp866.h"

namespace terminal {
namespace {

// One iconv conversion, closed with its owner.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The whole input converted, or nothing.
  std::optional<std::string> operator()(std::string in) const {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Sized for the one-character inputs used here; output that does not fit makes iconv fail with
    // E2BIG and yields nothing.
    char out[16];
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = out;
    std::size_t outLeft = sizeof out;
    if (::iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return std::nullopt;
    }
    return std::string(out, static_cast<std::size_t>(outp - out));
  }

 private:
  iconv_t cd_;
};

// Drops dashes and underscores and raises case, so utf8 and UTF-8 both give UTF8, and
// ANSI_X3.4-1968 gives ANSIX3.41968.
std::string squeezed(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c != '-' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// Two ranges, because code page 866 keeps its line-drawing and block characters between them, at
// 0xB0..0xDF.
bool isCyrillicLetter(kit::Byte b) { return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1); }

const char* localeVariable() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return "";
}

}  // namespace

std::string environmentCodeset() {
  // Through setlocale and back, not newlocale: glibc's newlocale leaks the
  // search path it builds from LOCPATH.
  const char* now = ::setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale call may overwrite the string it returned.
  const std::string previous = now ? now : "C";
  if (::setlocale(LC_CTYPE, "") != nullptr) {
    std::string codeset = ::nl_langinfo(CODESET);
    ::setlocale(LC_CTYPE, previous.c_str());
    return codeset;
  }
  const std::string name = localeVariable();
  const auto dot = name.find('.');
  if (dot == std::string::npos) return "ANSI_X3.4-1968";  // as the C locale
  // Cuts off a modifier too: ru_RU.KOI8-R@x has its dot at 5 and its @ at 12, so 6 characters
  // remain, KOI8-R.
  return name.substr(dot + 1, name.find('@') == std::string::npos ? std::string::npos : name.find('@') - dot - 1);
}

std::optional<TerminalCharset> TerminalCharset::forCodeset(const std::string& codeset) {
  TerminalCharset set;
  set.name_ = codeset;
  const std::string s = squeezed(codeset);
  if (s == "UTF8" || s == "ANSIX3.41968" || s == "ASCII" || s.empty()) return set;
  const Converter out(codeset, "UTF-8"), in("UTF-8", codeset);
  if (!out.ok() || !in.ok()) return std::nullopt;
  set.utf8_ = false;
  for (int b = 0x80; b <= 0xFE; ++b) {
    std::string utf8;
    kit::cp866::appendUtf8(utf8, kit::cp866::glyph(static_cast<kit::Byte>(b)));
    const auto bytes = out(utf8);
    if (bytes && bytes->size() == 1) set.glyphs_[static_cast<std::size_t>(b)] = (*bytes)[0];
    // A single letter without a one-byte form rejects the whole set, while a missing line or sign
    // just leaves its glyph empty.
    if (isCyrillicLetter(static_cast<kit::Byte>(b)) && !set.glyphs_[static_cast<std::size_t>(b)]) return std::nullopt;
  }
  for (int b = 0x20; b < 0x7F; ++b) set.glyphs_[static_cast<std::size_t>(b)] = static_cast<char>(b);
  for (int b = 0x80; b <= 0xFF; ++b) {
    // A byte the set does not define becomes an empty string, so typed() drops it.
    set.typedHigh_[static_cast<std::size_t>(b - 0x80)] = in(std::string(1, static_cast<char>(b))).value_or("");
  }
  return set;
}

std::string TerminalCharset::text(std::string_view cp866) const {
  if (utf8_) return kit::cp866::toUtf8(cp866);
  std::string out;
  for (char c : cp866) {
    const auto b = static_cast<kit::Byte>(c);
    out += b < 0x80 ? c : glyphs_[b].value_or('?');
  }
  return out;
}

std::string TerminalCharset::typed(std::string_view bytes) const {
  if (utf8_) return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<kit::Byte>(c);
    out += b < 0x80 ? std::string(1, c) : typedHigh_[b - 0x80];
  }
  return out;
}

}  // namespace terminal
