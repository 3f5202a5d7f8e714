/*
 * Turns a failed system call's errno into a numbered exception whose text joins the caller's words
 * and the system's message.
 */
#include "kit/runtime_error.h"

#include <cerrno>
#include <cstring>

namespace kit {

int dosErrorFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST: return 5;
    case EBADF: return 103;
    case EROFS: return 150;
    case ENOSPC:
    case EDQUOT:
    // A full disk or an oversized file gives 101 whatever writing says.
    case EFBIG: return 101;
    default: return writing ? 101 : 100;
  }
}

void throwRunTimeError(int err, bool writing, const std::string& what) {
  throw RunTimeError(dosErrorFromErrno(err, writing), what + ": " + std::strerror(err));
}

}  // namespace kit
