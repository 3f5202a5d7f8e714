// A name as the file system knows it: the bytes open(2) is given. Code page
// 866 text becomes one in one place only, fromShown (a name typed at a
// prompt or held in the settings); a name read from a directory listing is
// kept as the system spelt it, whether or not it has a code page 866 form.
// The code page 866 text of a disk path is for display only.
#pragma once

#include <string>
#include <string_view>

#include "kit/types.h"

namespace files {

struct DiskPath {
  std::string bytes;

  // The one conversion: trailing blanks dropped, code page 866 to UTF-8.
  static DiskPath fromShown(std::string_view shown);
  // The code page 866 form for the screen ("?" where a character has none).
  kit::Text shown() const;
  bool empty() const { return bytes.empty(); }
  friend bool operator==(const DiskPath&, const DiskPath&) = default;
};

}  // namespace files
