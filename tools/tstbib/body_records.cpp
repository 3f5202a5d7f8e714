/*
 * Cuts a test body into consecutive records. One cursor runs through the whole body; each record
 * takes its code byte and then the operands that code calls for, and the distance the cursor moved
 * becomes its size. A body that ends too early still yields its last record, filled as far as the
 * bytes go and marked as cut.
 */
#include "body_records.h"

namespace tstbib {

namespace record = library::record;
namespace {

// Reads like the builder: past the end it yields 0 and marks the record cut.
class Cursor {
 public:
  explicit Cursor(std::span<const kit::Byte> body) : body_(body) {}
  bool atEnd() const { return pos_ >= body_.size(); }
  std::size_t position() const { return pos_; }
  bool cut() const { return cut_; }
  void startRecord() { cut_ = false; }

  kit::Byte byte() {
    if (atEnd()) {
      cut_ = true;
      return 0;
    }
    return body_[pos_++];
  }
  std::uint16_t word() {
    const kit::Byte low = byte();
    // The low byte comes first and is read in its own statement, because the operands of | have no
    // fixed order. Bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  kit::Text bytes(std::size_t n) {
    kit::Text s;
    for (std::size_t i = 0; i < n; ++i) {
      if (atEnd()) {
        cut_ = true;
        break;
      }
      s.push_back(static_cast<char>(byte()));
    }
    return s;
  }
  kit::Text shortString() { return bytes(byte()); }
  kit::Text textBlock() { return bytes(word()); }

 private:
  std::span<const kit::Byte> body_;
  std::size_t pos_ = 0;
  bool cut_ = false;
};

void operands(Cursor& c, BodyRecord& r) {
  switch (r.code) {
    case record::Answers:
      r.count = c.byte();
      // Stopping at the cut keeps a large count in a short body from adding a row of empty
      // entries; the entry being read at the cut is still kept.
      for (int i = 0; i < r.count && !c.cut(); ++i) {
        kit::Text label = c.shortString();
        r.labels.emplace_back(std::move(label), c.byte());
      }
      break;
    case record::Points:
      r.count = c.byte();
      for (int i = 0; i < r.count && !c.cut(); ++i) {
        const kit::Byte p = c.byte();
        r.points.emplace_back(p, c.byte());
      }
      break;
    case record::NextTable:
      r.count = c.byte();
      for (int i = 0; i < r.count && !c.cut(); ++i) r.next.push_back(c.word());
      break;
    case record::Scale: r.count = c.byte(); break;
    case record::Question:
    case record::RangeText: r.text = c.textBlock(); break;
    case record::ScaleName:
    case record::Title: r.text = c.shortString(); break;
    case record::Range:
      r.low = c.word();
      r.high = c.word();
      break;
    // An unknown code takes no operands, so it becomes a record of one byte and reading goes on at
    // the next.
    default: break;
  }
}

}  // namespace

std::vector<BodyRecord> splitBody(std::span<const kit::Byte> body) {
  std::vector<BodyRecord> records;
  Cursor c(body);
  // Every pass reads at least the code byte, so the loop ends. Only the last record can be cut, as
  // a cut means the body is used up.
  while (!c.atEnd()) {
    c.startRecord();
    BodyRecord r;
    r.offset = c.position();
    r.code = c.byte();
    operands(c, r);
    r.size = c.position() - r.offset;
    r.cut = c.cut();
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace tstbib
