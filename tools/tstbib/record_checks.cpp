/*
 * Walks the records of a test body once, in file order, and collects a warning wherever the
 * contents go beyond what the program keeps or do not fit together. The records carry no question
 * numbers, so the walk keeps running state: counts from the latest answer, points and next records
 * are held until a question record closes the group, and names, ranges and range texts go to the
 * scale named last. checkRecords uses a fresh walk for each body, because run moves the findings
 * out.
 */
#include "record_checks.h"

#include <array>

#include "body_records.h"
#include "kit/cp866.h"
#include "library/test_structure.h"

namespace tstbib {

namespace record = library::record;
namespace {

using library::MaxAnswers;

std::string q(int number) { return "question " + std::to_string(number); }

// Lines of a text separated by CR, as the result shows them.
std::size_t longestLine(const kit::Text& text) {
  // The CR itself is not counted and starts a new line: "abc\rde" gives 3.
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '\r' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

class RecordWalk {
 public:
  RecordFindings run(std::span<const kit::Byte> body) {
    const auto records = splitBody(body);
    for (const BodyRecord& r : records) record(r);
    // Checked after the walk, when at_ is empty, so this warning and the next carry no record
    // offset.
    if (questions_ > static_cast<int>(library::MaxQuestions)) {
      warn("the test has " + std::to_string(questions_) + " questions; the program keeps the first 350");
    }
    findings_.endMarkMissing = questions_ > 0 && !endAfterLast_;
    if (findings_.endMarkMissing) warn("no end mark after the last question");
    return std::move(findings_);
  }

 private:
  void warn(std::string text) {
    // Picks up at_ and answer_ as they stand, so both must be set before a check runs and cleared
    // after it.
    findings_.warnings.push_back(Finding{std::move(text), 0, answer_, 0, at_});
  }
  // Records before question n's record belong to it.
  std::string coming() const { return q(questions_ + 1); }

  // Tests the count the record states. The record comes before its question, hence coming() and
  // not the current number.
  void count(const BodyRecord& r, const char* what) {
    if (r.count > static_cast<int>(MaxAnswers)) {
      warn(coming() + ": the " + what + " record has " + std::to_string(r.count) +
           " entries; the program keeps 10");
    }
  }

  void record(const BodyRecord& r) {
    at_ = r.offset;
    recordOf(r);
    at_.reset();
  }

  void recordOf(const BodyRecord& r) {
    // There is no return here: a cut record is still checked below with what was read of it.
    if (r.cut) {
      warn("the last record (code " + std::to_string(r.code) + ", byte " + std::to_string(r.offset + 1) +
           ") is cut off by the end of the test");
    }
    // A name before :: is looked up among namespaces and types, not functions, so record:: means
    // the alias here although the class has a method called record.
    switch (r.code) {
      case record::Answers: answers(r); break;
      case record::Points:
        count(r, "points");
        pointsCount_ = r.count;
        latest_ = r.count;
        break;
      case record::NextTable:
        count(r, "next table");
        nextCount_ = r.count;
        latest_ = r.count;
        break;
      case record::Question: question(r); break;
      case record::EndMark:
        if (questions_ == 0) warn("an end mark before any question; the program ignores it");
        // Also set by a mark before the first question, which does no harm: question() clears it,
        // and run() asks for the mark only when there are questions.
        endAfterLast_ = true;
        break;
      case record::Scale: scale(r); break;
      case record::ScaleName:
        if (validScale())
          length(r.text, library::MaxScaleNameLength, "scale " + std::to_string(scale_) + ": the name");
        break;
      case record::Range:
        if (!validScale()) break;
        // Compares for equality so that the warning comes once, at the first range over the limit;
        // later ones only raise the count.
        if (++ranges_[scale_ - 1] == library::MaxRanges + 1)
          warn("scale " + std::to_string(scale_) + " has more than 100 ranges; the program drops the rest");
        // Dropped ranges are not checked for order. Bounds of 20 and 10 warn; 10 and 10 do not, as
        // that range still holds one total.
        if (r.low > r.high && ranges_[scale_ - 1] <= library::MaxRanges) {
          warn("scale " + std::to_string(scale_) + ", range " + std::to_string(ranges_[scale_ - 1]) + ": " +
               std::to_string(r.low) + "-" + std::to_string(r.high) +
               " is empty (its low bound is above its high bound); no total falls in it");
        }
        break;
      case record::RangeText: rangeText(r); break;
      case record::Title: length(r.text, library::MaxTitleLength, "the title"); break;
      default:
        warn("byte " + std::to_string(r.offset + 1) + ": record code " + std::to_string(r.code) +
             " is not known; the program skips it");
    }
  }

  void length(const kit::Text& text, std::size_t max, const std::string& what) {
    if (text.size() > max) {
      warn(what + " \"" + kit::cp866::toUtf8(text) + "\" has " + std::to_string(text.size()) +
           " characters; the program keeps " + std::to_string(max));
    }
  }

  void answers(const BodyRecord& r) {
    count(r, "answers");
    labelsCount_ = r.count;
    latest_ = r.count;
    // Goes by the labels actually read, not the stated count; count() has already reported an
    // excess over MaxAnswers.
    for (std::size_t i = 0; i < r.labels.size() && i < MaxAnswers; ++i) {
      const kit::Text& label = r.labels[i].first;
      const std::string what = coming() + ", answer " + std::to_string(i + 1) + ": the label";
      answer_ = static_cast<int>(i + 1);
      // Two limits meet here: 11 characters lose one when stored, exactly 10 are stored whole but
      // shown short, and 9 or fewer pass.
      if (label.size() > library::MaxLabelLength) length(label, library::MaxLabelLength, what);
      else if (label.size() == library::MaxLabelLength)
        warn(what + " \"" + kit::cp866::toUtf8(label) + "\" has 10 characters; the answer bar shows 9");
      answer_ = 0;
    }
  }

  void question(const BodyRecord& r) {
    ++questions_;
    // A further question puts an earlier end mark out of last place, so a new one is needed.
    endAfterLast_ = false;
    if (r.text.size() > library::MaxTextLength) {
      warn(q(questions_) + ": the text has " + std::to_string(r.text.size()) +
           " bytes; the program keeps 20000");
    }
    // The latest of the three record kinds decides how many answers the question has. With 3
    // labels followed by 2 points, asked is 2 and the labels differ, so the warning says the
    // program takes 2.
    const int asked = latest_;
    const bool differ = labelsCount_ != asked || pointsCount_ != asked || (nextCount_ >= 0 && nextCount_ != asked);
    if (differ && questions_ <= static_cast<int>(library::MaxQuestions)) {
      std::string counts = "labels for " + std::to_string(labelsCount_) + ", points for " + std::to_string(pointsCount_);
      if (nextCount_ >= 0) counts += ", next numbers for " + std::to_string(nextCount_);
      warn(q(questions_) + ": " + counts + "; the program takes " +
           std::to_string(std::min<int>(asked, MaxAnswers)) + ", the count of the last record");
    }
    // -1 means no next table since the last question, which is not a mismatch. The label and point
    // counts are left as they are and carry over to the following question.
    nextCount_ = -1;
  }

  bool validScale() const { return scale_ >= 1 && scale_ <= static_cast<int>(library::ScaleCount); }

  void scale(const BodyRecord& r) {
    // For a scale record the count field holds the scale number. A bad number is stored too, so
    // that validScale() turns away the names, ranges and texts that follow without further
    // warnings.
    scale_ = r.count;
    if (!validScale()) {
      warn("a scale record names scale " + std::to_string(scale_) +
           "; there are scales 1..5, and what follows it up to the next scale record is dropped");
      return;
    }
    // Naming a scale again restarts its range numbering at 1.
    ranges_[scale_ - 1] = 0;
  }

  void rangeText(const BodyRecord& r) {
    if (!validScale()) return;
    const std::string what = "scale " + std::to_string(scale_) + ", range " + std::to_string(ranges_[scale_ - 1]);
    // A text belongs to the range read last, whose number is the current count, so 0 means there
    // is none to take it. The tests form a chain: a text over the size limit is not also checked
    // for long lines.
    if (ranges_[scale_ - 1] == 0) {
      warn("scale " + std::to_string(scale_) + ": a range text before any range; the program drops it");
    } else if (ranges_[scale_ - 1] > library::MaxRanges) {
      return;  // its range is dropped and reported
    } else if (r.text.size() > library::MaxTextLength) {
      warn(what + ": the text has " + std::to_string(r.text.size()) + " bytes; the program keeps 20000");
    } else if (longestLine(r.text) > 76) {
      warn(what + ": a line of the text has " + std::to_string(longestLine(r.text)) +
           " characters; the result shows 76");
    }
  }

  RecordFindings findings_;
  std::optional<std::size_t> at_;  // the record being read
  int answer_ = 0;                 // the answer of its labels being looked at
  int questions_ = 0;
  bool endAfterLast_ = false;
  int labelsCount_ = 0, pointsCount_ = 0, nextCount_ = -1, latest_ = 0;
  // Names and ranges before the first scale record count for scale 1.
  int scale_ = 1;
  std::array<std::size_t, library::ScaleCount> ranges_{};
};

}  // namespace

RecordFindings checkRecords(std::span<const kit::Byte> body) { return RecordWalk().run(body); }

}  // namespace tstbib
