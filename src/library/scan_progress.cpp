#include "library/scan_progress.h"

#include <algorithm>

#include "kit/rounding.h"
#include "kit/strings.h"

namespace library {

ScanProgress::ScanProgress(kit::Console& log, std::int64_t fileSize)
    : log_(log), size_(std::max<std::int64_t>(fileSize, 1)), step_(std::max<std::int64_t>(size_ / 200, 1)) {}

int filePercent(std::int64_t position, std::int64_t size) {
  if (size <= 0) return 100;
  return static_cast<int>(kit::roundHalfEven(position * 100, size));
}

void ScanProgress::writeSlot(int slot, std::int64_t position) {
  const kit::Text number = kit::numberToText(slot);
  kit::Text text = number;
  if (text.size() < shownLength_) text.append(shownLength_ - text.size(), ' ');  // a share shown before
  log_.write(text + "\r");
  shownLength_ = number.size();
  slot_ = slot;
  percent_ = -1;
  nextLook_ = position + step_;
}

// Looked at every half percent of the file, so a long run costs one compare
// per entry and the line changes at most once per percent.
void ScanProgress::lookAtShare(std::int64_t position) {
  nextLook_ = position + step_;
  const int percent = filePercent(position, size_);
  if (percent == percent_) return;
  percent_ = percent;
  const kit::Text text = kit::numberToText(slot_) + " (" + kit::numberToText(percent) + "%)";
  log_.write(text + "\r");
  shownLength_ = text.size();
}

}  // namespace library
