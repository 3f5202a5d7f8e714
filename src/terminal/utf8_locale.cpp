#include "terminal/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace terminal {
namespace {

bool isUtf8Codeset() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

std::string current() {
  const char* n = std::setlocale(LC_CTYPE, nullptr);
  return n ? n : "C";
}

}  // namespace

// Only the character type is taken from the environment: number formats and
// the rest stay those of the "C" locale, which the program's files are written in.
Utf8Locale::Utf8Locale() : previous_(current()) {
  if (!std::setlocale(LC_CTYPE, "") || !isUtf8Codeset()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

Utf8Locale::~Utf8Locale() { std::setlocale(LC_CTYPE, previous_.c_str()); }

}  // namespace terminal
