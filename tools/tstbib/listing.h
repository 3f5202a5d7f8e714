// The program's own scan of a library held in memory: which entries it lists
// and under which names, and the lines it writes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/console.h"
#include "library/library_table.h"

namespace tstbib {

// Keeps what is written, as code page 866.
class CaptureConsole : public kit::Console {
 public:
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

struct Listing {
  bool loaded = false;
  std::unique_ptr<library::LibraryTable> table = std::make_unique<library::LibraryTable>();
  std::string log;  // code page 866, as the scan wrote it

  // The listed number (1-based) of the entry whose body starts at `offset`, or 0.
  int numberAt(std::size_t offset) const;
};

Listing scanListing(std::span<const kit::Byte> file, std::string_view name);

}  // namespace tstbib
