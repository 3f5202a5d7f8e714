/*
 * Lays the answers out as one long strip and shows the part of it that falls inside the bar.
 * barItems() gives each item its place in the strip, draw() moves offset_ along it, and drawItem()
 * clips against that view. offset_ lasts between draws, so the bar scrolls only as far as the
 * highlighted item needs.
 */
#include "testing/answer_bar.h"

#include <algorithm>
#include <utility>

namespace testrun {
namespace {

// Made once: a key that scrolls the bar allocates nothing.
const kit::Text BlankBar(BarWidth, ' ');

}  // namespace

std::vector<BarItem> barItems(std::uint8_t count, const Answers& answers) {
  std::vector<BarItem> items;
  items.reserve(std::min<std::size_t>(count, answers.size()));
  int start = 1;
  for (std::size_t k = 0; k < std::min<std::size_t>(count, answers.size()); ++k) {
    BarItem item;
    // A 9-character label makes 11 characters and loses its closing blank.
    item.text = (" " + answers[k].label + " ").substr(0, MaxDisplayLength);
    item.key = answers[k].key;
    item.start = start;
    start += item.width();
    items.push_back(std::move(item));
  }
  return items;
}

AnswerBar::AnswerBar(kit::Screen& screen, std::vector<BarItem> items, BarColours colours)
    : screen_(screen), items_(std::move(items)), colours_(colours) {}

bool AnswerBar::fits() const {
  return items_.empty() || items_.back().start - 1 + items_.back().width() <= BarWidth;
}

void AnswerBar::draw(std::size_t highlighted) {
  if (highlighted >= items_.size()) return;
  if (!fits()) {
    const BarItem& h = items_[highlighted];
    const int left = h.start - 1;
    // An item with start 64 and width 10 has left 63 and allows offsets 6 to 63: 0 becomes 6, 20
    // stays.
    offset_ = std::clamp(offset_, left + h.width() - BarWidth, left);
    screen_.writeAt(BlankBar, BarRow, BarColumn, colours_.body);
  }
  for (const BarItem& item : items_) drawItem(item, colours_.body);
  drawItem(items_[highlighted], colours_.select);
}

void AnswerBar::drawItem(const BarItem& item, kit::Byte attr) {
  // The part of the item inside the bar's view, in bar offsets.
  const int from = std::max(item.start - 1, offset_);
  const int to = std::min(item.start - 1 + item.width(), offset_ + BarWidth);
  // Wholly outside the view; going on would give substr a zero or negative length.
  if (from >= to) return;
  screen_.writeAt(item.text.substr(from - (item.start - 1), to - from), BarRow,
                  BarColumn + from - offset_, attr);
}

}  // namespace testrun
