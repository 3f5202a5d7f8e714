// An 8-bit locale for the real program: text in its bytes (the system's own
// iconv) and the locale made by localedef in a directory of its own, for the
// tests and benchmarks that run the program under it (LOCPATH, LANG).
#pragma once

#include <iconv.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace e2e {

// The bytes of UTF-8 text in another set; empty when iconv cannot.
inline std::string encoded(const std::string& utf8, const std::string& codeset) {
  const iconv_t cd = ::iconv_open(codeset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = utf8, out(utf8.size() * 2, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  const std::size_t r = ::iconv(cd, &ip, &il, &op, &ol);
  ::iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - ol);
  return out;
}

// ru_RU.KOI8-R and the like, made in `locales`; false when localedef made
// nothing. The program finds it with LOCPATH=locales and LANG=name.
inline bool makeLocale(const std::string& locales, const std::string& source, const std::string& charmap,
                       const std::string& name) {
  std::filesystem::create_directories(locales);
  const std::string command =
      "localedef -c -i " + source + " -f " + charmap + " " + locales + "/" + name + " >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
  return std::filesystem::exists(locales + "/" + name);
}

}  // namespace e2e
