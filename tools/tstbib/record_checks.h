// Warnings found in the records of a body, before it is built: counts and
// lengths beyond what the structure keeps, records out of place.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/types.h"

namespace tstbib {

// One warning about a test body, with what it is about, so a warning on
// sources can point at the statement it comes from.
struct Finding {
  std::string text;
  int question = 0;  // 1-based, 0 when about no one question
  int answer = 0;    // 1-based, with the question
  int scale = 0;     // the scale it is about, or 0
  std::optional<std::size_t> offset;  // of the record it is about, in the body
};

struct RecordFindings {
  std::vector<Finding> warnings;  // each text begins with what it is about
  bool endMarkMissing = false;        // no end mark after the last question
};

RecordFindings checkRecords(std::span<const kit::Byte> body);

}  // namespace tstbib
