// The scan's counter line: the number of the slot being read, written again
// only when it changes (the same number again shows nothing new), and once a
// run of entries that are not listed covers half a percent of the file, the
// share of the file passed so far behind it.
#pragma once

#include <cstdint>

#include "kit/console.h"

namespace library {

class ScanProgress {
 public:
  ScanProgress(kit::Console& log, std::int64_t fileSize);
  // Called before each entry with the slot it will take and where it starts.
  void show(int slot, std::int64_t position) {
    if (slot != slot_) {
      writeSlot(slot, position);
    } else if (position >= nextLook_) {
      lookAtShare(position);
    }
  }

 private:
  void writeSlot(int slot, std::int64_t position);
  void lookAtShare(std::int64_t position);

  kit::Console& log_;
  std::int64_t size_;
  std::int64_t step_;          // positions between two looks at the share
  int slot_ = 0;
  int percent_ = -1;           // shown behind the slot, -1 when none
  std::size_t shownLength_ = 0;  // of the last text, so a shorter one blanks the rest
  std::int64_t nextLook_ = 0;
};

// The share of the file before `position`, rounded as the program's other
// percentages (kit::percent, for sizes beyond 32 bits).
int filePercent(std::int64_t position, std::int64_t size);

}  // namespace library
