/*
 * Makes random run identifiers with libuuid and digests files with OpenSSL; the two share no
 * state, and a file that cannot be opened, read or hashed yields nullopt.
 */
#include "results/engines/identity.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <array>
#include <fstream>
#include <memory>

namespace results::engines {

std::string newRunId() {
  uuid_t id;
  uuid_generate_random(id);
  // 36 characters of UUID text and the closing zero.
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

std::optional<std::string> fileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::array<char, 1 << 16> buf;
  // The last, short block makes read fail with gcount above zero and must still be hashed.
  while (in.read(buf.data(), buf.size()) || in.gcount() > 0)
    if (EVP_DigestUpdate(md.get(), buf.data(), static_cast<std::size_t>(in.gcount())) != 1) return std::nullopt;
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(md.get(), digest, &length) != 1) return std::nullopt;
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xA7 becomes "a7".
    out += Hex[digest[i] >> 4];
    out += Hex[digest[i] & 15];
  }
  return out;
}

}  // namespace results::engines
