// Warnings found in the records of a body, before it is built: counts and
// lengths beyond what the structure keeps, records out of place.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kit/types.h"

namespace tstbib {

struct RecordFindings {
  std::vector<std::string> warnings;  // each begins with what it is about
  bool endMarkMissing = false;        // no end mark after the last question
};

RecordFindings checkRecords(std::span<const kit::Byte> body);

}  // namespace tstbib
