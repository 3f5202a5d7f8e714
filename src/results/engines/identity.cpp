/*
 * Makes the random UUID text that names a run, and the lowercase hex SHA-256 of what an open
 * descriptor holds; the two functions share no state.
 */
#include "results/engines/identity.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

namespace results::engines {

std::string newRunId() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

// Hashes from the descriptor's current offset to the end and leaves it open there, so a caller
// that wants the whole file passes it at offset 0.
std::optional<std::string> fileSha256(int fd) {
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::array<char, 1 << 16> buf;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (EVP_DigestUpdate(md.get(), buf.data(), static_cast<std::size_t>(n)) != 1) return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(md.get(), digest, &length) != 1) return std::nullopt;
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xA7 gives "a7".
    out += Hex[digest[i] >> 4];
    out += Hex[digest[i] & 15];
  }
  return out;
}

}  // namespace results::engines
