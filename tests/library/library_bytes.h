// Writes library and body records byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/types.h"

namespace library::testing {

using ByteVector = std::vector<kit::Byte>;

// Each writer appends to one growing buffer and returns the object, so chained calls lay records
// down in file order. No order or content is enforced, so a test can also build a body that breaks
// off midway.
class Bytes {
 public:
  Bytes() = default;
  Bytes(std::initializer_list<int> raw) {
    for (int b : raw) byte(b);
  }

  Bytes& byte(int b) {
    bytes_.push_back(static_cast<kit::Byte>(b));
    return *this;
  }
  // Low byte first: word(500) appends 0xF4, then 0x01. Bits above the sixteenth are dropped.
  Bytes& word(int w) { return byte(w & 0xFF).byte((w >> 8) & 0xFF); }
  Bytes& raw(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& raw(const ByteVector& v) {
    bytes_.insert(bytes_.end(), v.begin(), v.end());
    return *this;
  }
  // The single length byte counts bytes, so s may hold at most 255 of them.
  Bytes& shortString(std::string_view s) { return byte(static_cast<int>(s.size())).raw(s); }
  // The length is a word here, which raises the limit to 65,535 bytes: question("q") comes out as
  // 3, 1, 0, 'q'.
  Bytes& textBlock(std::string_view s) { return word(static_cast<int>(s.size())).raw(s); }

  // Records of a test body.
  Bytes& title(std::string_view s) { return byte(9).shortString(s); }
  Bytes& question(std::string_view s) { return byte(3).textBlock(s); }
  Bytes& endMark() { return byte(5); }
  Bytes& scale(int s) { return byte(2).byte(s); }
  Bytes& scaleName(std::string_view s) { return byte(6).shortString(s); }
  Bytes& range(int low, int high) { return byte(7).word(low).word(high); }
  Bytes& rangeText(std::string_view s) { return byte(8).textBlock(s); }
  // The count is one byte but the numbers are words: nextTable({1, 500}) gives 12, 2, 1, 0, 0xF4,
  // 1.
  Bytes& nextTable(std::initializer_list<int> numbers) {
    byte(12).byte(static_cast<int>(numbers.size()));
    for (int n : numbers) word(n);
    return *this;
  }
  struct Answer {
    std::string label;
    char key;
  };
  Bytes& answers(std::initializer_list<Answer> list) {
    byte(1).byte(static_cast<int>(list.size()));
    for (const Answer& a : list) shortString(a.label).byte(static_cast<kit::Byte>(a.key));
    return *this;
  }
  struct Pair {
    int points, scale;
  };
  Bytes& points(std::initializer_list<Pair> list) {
    byte(4).byte(static_cast<int>(list.size()));
    for (const Pair& p : list) byte(p.points).byte(p.scale);
    return *this;
  }

  // A library entry: the body's length, then the body.
  Bytes& entry(const Bytes& body) { return word(static_cast<int>(body.size())).raw(body.bytes_); }

  // The reference is to this object's own buffer, so it must not outlive the object.
  const ByteVector& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  operator const ByteVector&() const { return bytes_; }

 private:
  ByteVector bytes_;
};

}  // namespace library::testing
