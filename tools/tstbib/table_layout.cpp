/*
 * Converts one test between spreadsheet rows and source statements, in both directions.
 * TableReader takes title, scale and range rows, then the header row, then the answer rows, which
 * it groups by question; the first fault is thrown with its cell and returned as a TableFault.
 * TableWriter visits statements in order and builds the rows, holding a points or next record
 * until its question comes, and refuses statements the table has no place for. Both share the
 * column order, the text rules and the defaults for empty cells, so a change on one side needs its
 * match on the other.
 */
#include "table_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

#include "kit/cp866.h"
#include "kit/utf8.h"
#include "library/test_structure.h"

namespace tstbib {
namespace {

constexpr char CR = 13;
constexpr std::size_t Scales = library::ScaleCount;

// The answer columns, from 0.
enum Column : std::size_t { QuestionCol, NameCol, TextCol, AnswerCol, KeyCol, PointsCol, NextCol = PointsCol + Scales };

// Thrown by fail from any depth of the reader and caught in statementsOfTable, so the helpers need
// no error returns.
struct Fault {
  TableFault fault;
};

[[noreturn]] void fail(CellPlace at, std::string message) { throw Fault{{at, std::move(message)}}; }

// A cell's text in code page 866; a line break in the cell is the
// program's line break (CR).
kit::Text textOf(const std::string& cell, CellPlace at) {
  kit::Text out;
  for (std::size_t i = 0; i < cell.size();) {
    const auto d = kit::utf8::decode(std::string_view(cell).substr(i));
    i += d.length;
    const char32_t c = d.c;
    if (c == '\n') {
      out += CR;
      continue;
    }
    std::optional<kit::Byte> b;
    // Printable ASCII keeps its value. 7F and the codes below 20 except the line break, tab
    // included, leave b empty and end in the fault below.
    if (c >= 0x20 && c < 0x7F) b = static_cast<kit::Byte>(c);
    else if (c >= 0x80) {
      b = kit::cp866::fromCodePoint(c);
      // A character from outside ASCII must not become an ASCII byte, nor FF, which cellOf refuses
      // on the way back.
      if (b && (*b < 0x80 || *b == 0xFF)) b.reset();
    }
    if (!b) {
      std::string name;
      kit::cp866::appendUtf8(name, c);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      fail(at, c < 0x20 || c == 0x7F ? std::string("a control character (") + code + ") has no place in a table's text"
                                     : "the character " + name + " (" + code + ") has no code page 866 form");
    }
    out += static_cast<char>(*b);
  }
  return out;
}

long numberOf(const std::string& cell, long low, long high, const std::string& what, CellPlace at) {
  long value = 0;
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The whole cell must be one number: an empty cell, "12x", " 3" and a value too big for long all
  // give the fault.
  if (cell.empty() || ec != std::errc{} || end != cell.data() + cell.size() || value < low || value > high)
    fail(at, "expected " + what + " here, not '" + cell + "'");
  return value;
}

bool isNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Reads one table once, as read moves out_ away. It keeps only a reference to the rows, so the
// CsvRead must outlive it.
class TableReader {
 public:
  explicit TableReader(const CsvRead& csv) : csv_(csv) {}

  std::vector<Statement> read() {
    std::size_t i = 0;
    // Rows above the header are head rows, blank ones skipped. Without a header row there are no
    // questions, and the head statements are the whole result.
    for (; i < rows() && !header(i); ++i)
      if (!blank(i)) head(i);
    if (i == rows()) return std::move(out_);
    checkHeader(i);
    items(i + 1);
    return std::move(out_);
  }

 private:
  std::size_t rows() const { return csv_.rows.size(); }
  // A row may be shorter than the header. Its absent cells read as empty, from one static string
  // so that the reference stays valid.
  const std::string& cell(std::size_t row, std::size_t col) const {
    static const std::string none;
    return col < csv_.rows[row].size() ? csv_.rows[row][col] : none;
  }
  // The row's number comes from rowNumbers, not from its index; columns count from 1, so index 6
  // is column 7.
  CellPlace at(std::size_t row, std::size_t col) const {
    return {csv_.rowNumbers[row], static_cast<int>(col) + 1};
  }
  // Carries the cell in a Position, with the row as its line, so that a compiler fault on the
  // statement can be led back to the cell.
  Position position(std::size_t row, std::size_t col) const {
    const CellPlace p = at(row, col);
    return {p.row, p.column};
  }
  bool blank(std::size_t row) const {
    for (const std::string& c : csv_.rows[row])
      if (!c.empty()) return false;
    return true;
  }
  bool header(std::size_t row) const { return cell(row, 0) == "question"; }
  // Cells past those a row uses must be empty: a shifted column is a mistake.
  void nothingAfter(std::size_t row, std::size_t used) const {
    for (std::size_t c = used; c < csv_.rows[row].size(); ++c)
      if (!csv_.rows[row][c].empty()) fail(at(row, c), "this cell should be empty: the row has " + std::to_string(used) + " columns");
  }
  void add(StatementBody body, std::size_t row, std::size_t col = 0) { out_.push_back({std::move(body), position(row, col)}); }

  void head(std::size_t r) {
    const std::string& kind = cell(r, 0);
    if (kind == "title") {
      add(TitleStmt{textOf(cell(r, 1), at(r, 1))}, r);
      nothingAfter(r, 2);
    } else if (kind == "scale") {
      ScaleStmt s;
      // numberOf checks the range first, so the cast cannot cut the value.
      s.number = static_cast<kit::Byte>(numberOf(cell(r, 1), 1, Scales, "a scale number from 1 to 5", at(r, 1)));
      s.numberAt = position(r, 1);
      // An empty cell means no name record at all, not an empty name.
      if (!cell(r, 2).empty()) s.name = textOf(cell(r, 2), at(r, 2));
      add(std::move(s), r);
      nothingAfter(r, 3);
    } else if (kind == "range") {
      RangeStmt s;
      s.low = static_cast<std::uint16_t>(numberOf(cell(r, 1), 0, 65535, "a number from 0 to 65535", at(r, 1)));
      s.high = static_cast<std::uint16_t>(numberOf(cell(r, 2), 0, 65535, "a number from 0 to 65535", at(r, 2)));
      // Equal bounds pass; only a low bound above the high one is refused.
      if (s.low > s.high)
        fail(at(r, 1), "the range " + cell(r, 1) + " " + cell(r, 2) +
                           " is empty: its low bound is above its high bound, so no total falls in it");
      s.lowAt = position(r, 1);
      s.hasText = !cell(r, 3).empty();
      s.text = textOf(cell(r, 3), at(r, 3));
      add(std::move(s), r);
      nothingAfter(r, 4);
    } else {
      fail(at(r, 0), "expected title, scale, range or the header row (question;name;text;...) here, not '" + kind + "'");
    }
  }

  void checkHeader(std::size_t r) const {
    const auto& names = answerColumns();
    // Names are compared exactly and in order, because the answer rows are read by column index.
    for (std::size_t c = 0; c < names.size(); ++c)
      if (cell(r, c) != names[c]) fail(at(r, c), "the header row has '" + names[c] + "' here, not '" + cell(r, c) + "'");
    nothingAfter(r, names.size());
  }

  // The answer rows: each question's first row holds its number; the rows
  // after it with an empty first cell are its other answers.
  void items(std::size_t from) {
    // A question's end starts as rows() and is pulled in by the next question or the end row.
    // Questions at indexes 4 and 6 of 9 rows give 4 to 6 and 6 to 9; an end row at 8 makes the
    // last one 6 to 8.
    std::vector<std::pair<std::size_t, std::size_t>> questions;  // first row, end
    std::optional<std::size_t> endRow;
    for (std::size_t r = from; r < rows(); ++r) {
      if (blank(r)) continue;
      if (endRow) fail(at(r, 0), "nothing may follow the end row");
      nothingAfter(r, answerColumns().size());
      const std::string& first = cell(r, QuestionCol);
      if (first == "end") {
        nothingAfter(r, 1);
        endRow = r;
      } else if (isNumber(first)) {
        // Questions must be numbered 1, 2, 3 and so on without gaps. The comparison is of text, so
        // "01" is refused.
        const std::string expected = std::to_string(questions.size() + 1);
        if (first != expected) fail(at(r, 0), "expected question " + expected + " here, not '" + first + "'");
        if (!questions.empty()) questions.back().second = r;
        questions.emplace_back(r, rows());
      } else if (first.empty()) {
        if (questions.empty()) fail(at(r, 0), "an answer before any question: give the question's number here");
      } else {
        fail(at(r, 0), "expected the question's number, end, or an empty cell (another answer of the question above) here, not '" +
                           first + "'");
      }
    }
    if (endRow && !questions.empty()) questions.back().second = *endRow;
    // The names are gathered before the first question is built, so a next cell may name a
    // question further down.
    nameQuestions(questions);
    for (const auto& [first, end] : questions) question(first, end);
    if (endRow) add(EndStmt{}, *endRow);
  }

  void nameQuestions(const std::vector<std::pair<std::size_t, std::size_t>>& questions) {
    for (std::size_t k = 0; k < questions.size(); ++k) {
      const std::size_t r = questions[k].first;
      const std::string& name = cell(r, NameCol);
      if (name.empty()) continue;
      // The name has to stand as one word in source text, where blanks and quotes end a word, and
      // it must not look like a number or "end", which are targets of another kind.
      if (isNumber(name) || name == "end" || name.find_first_of(" \t\n\"#") != std::string::npos)
        fail(at(r, NameCol), "a question name is one word, not a number or 'end': '" + name + "'");
      // try_emplace leaves the first holder in place, so names_ still gives the earlier question's
      // number for the message.
      if (!names_.try_emplace(name, static_cast<std::uint16_t>(k + 1)).second)
        fail(at(r, NameCol), "the question name '" + name + "' is taken (question " + std::to_string(names_[name]) + ")");
    }
  }

  // An empty cell gives no target, unlike 0, which is taken as a number. A name keeps both its
  // text and its question's number; question relies on that number.
  std::optional<NextRef> nextOf(std::size_t r) const {
    const std::string& cell_ = cell(r, NextCol);
    if (cell_.empty()) return std::nullopt;
    NextRef ref;
    ref.at = position(r, NextCol);
    if (cell_ == "end") ref.kind = NextRef::Kind::End;
    else if (isNumber(cell_)) ref.number = static_cast<std::uint16_t>(numberOf(cell_, 0, 65535, "a question number", at(r, NextCol)));
    else if (const auto it = names_.find(cell_); it != names_.end()) {
      ref.kind = NextRef::Kind::Name;
      ref.name = cell_;
      ref.number = it->second;
    } else fail(at(r, NextCol), "no question is named '" + cell_ + "'");
    return ref;
  }

  // Points of a row: in at most one scale's column; none is 0 on scale 1.
  std::optional<std::pair<kit::Byte, kit::Byte>> pointsOf(std::size_t r) const {
    // Holds points and scale, in that order: a 3 in the column "points 2" has s = 1 and gives {3,
    // 2}. A written 0 counts as given.
    std::optional<std::pair<kit::Byte, kit::Byte>> found;
    for (std::size_t s = 0; s < Scales; ++s) {
      const std::string& c = cell(r, PointsCol + s);
      if (c.empty()) continue;
      if (found)
        fail(at(r, PointsCol + s), "an answer scores on one scale; this row gives points on scales " +
                                       std::to_string(found->second) + " and " + std::to_string(s + 1));
      found = {static_cast<kit::Byte>(numberOf(c, 0, 255, "a number from 0 to 255", at(r, PointsCol + s))),
               static_cast<kit::Byte>(s + 1)};
    }
    return found;
  }

  // A question takes one of three shapes. Labels or keys give it answers of its own; points or
  // next cells alone become separate records ahead of it; with neither, it stands bare.
  void question(std::size_t first, std::size_t end) {
    QuestionStmt q;
    q.name = cell(first, NameCol);
    q.text = textOf(cell(first, TextCol), at(first, TextCol));
    std::vector<std::size_t> answerRows;
    bool labelled = false, anyPoints = false, anyNext = false;
    for (std::size_t r = first; r < end; ++r) {
      if (blank(r)) continue;
      if (r != first && (!cell(r, NameCol).empty() || !cell(r, TextCol).empty()))
        fail(at(r, cell(r, NameCol).empty() ? TextCol : NameCol),
             "a question's name and text stand in its first row, the one with its number");
      answerRows.push_back(r);
      labelled = labelled || !cell(r, AnswerCol).empty() || !cell(r, KeyCol).empty();
      anyPoints = anyPoints || pointsOf(r).has_value();
      anyNext = anyNext || !cell(r, NextCol).empty();
    }
    if (labelled) return labelledAnswers(std::move(q), answerRows, first);
    // No labels: the question takes the answers of the one before, with its
    // own points and next table if given.
    if (!anyPoints && !anyNext) {
      if (answerRows.size() > 1) fail(at(answerRows[1], AnswerCol), "a row without a label, key, points or next");
      add(std::move(q), first);
      return;
    }
    if (anyPoints) {
      PointsStmt p;
      // The record needs one pair for each answer, so a row without points is filled in as 0 on
      // scale 1; skipping it would shift the later pairs to the wrong answers.
      for (std::size_t r : answerRows) p.points.push_back(pointsOf(r).value_or(std::pair<kit::Byte, kit::Byte>{0, 1}));
      add(std::move(p), first, PointsCol);
    }
    if (anyNext) {
      NextStmt n;
      for (std::size_t r : answerRows) {
        auto ref = nextOf(r);
        if (!ref)
          fail(at(r, NextCol), "give every answer's next here (a question, end or 0): the question's next table has one for each");
        // nextOf has put the question's number beside the name, so changing the kind is enough. An
        // End target stays as it is.
        if (ref->kind == NextRef::Kind::Name) ref->kind = NextRef::Kind::Number;  // the table is written as numbers
        n.next.push_back(*ref);
      }
      add(std::move(n), first, NextCol);
    }
    // The question goes in after its points and next records, the order in which TableWriter pairs
    // them again.
    add(std::move(q), first);
  }

  void labelledAnswers(QuestionStmt q, const std::vector<std::size_t>& answerRows, std::size_t first) {
    for (std::size_t k = 0; k < answerRows.size(); ++k) {
      const std::size_t r = answerRows[k];
      // k counts from 0, so this is the first row beyond the limit.
      if (k == library::MaxAnswers) fail(at(r, AnswerCol), "an eleventh answer: the program keeps ten");
      if (cell(r, AnswerCol).empty() && cell(r, KeyCol).empty())
        fail(at(r, AnswerCol), "an answer needs its label (or its key) here: the question's other answers have labels");
      AnswerLine a;
      a.at = position(r, AnswerCol);
      a.label = textOf(cell(r, AnswerCol), at(r, AnswerCol));
      // Measured after conversion, so the limit counts code page 866 bytes and not the UTF-8 bytes
      // of the cell.
      if (a.label.size() > 255)
        fail(at(r, AnswerCol), "the label is " + std::to_string(a.label.size()) + " bytes long; at most 255 fit");
      // The same default by position as in the source reader: k = 0 gives '1', 8 gives '9' and 9
      // gives '0'.
      a.key = static_cast<kit::Byte>(k < 9 ? '1' + k : '0');
      if (const std::string& key = cell(r, KeyCol); !key.empty()) {
        const kit::Text k866 = textOf(key, at(r, KeyCol));
        if (k866.size() != 1) fail(at(r, KeyCol), "a key is exactly one character");
        a.key = static_cast<kit::Byte>(k866[0]);
      }
      // Without points the answer keeps the model's defaults, 0 points on scale 1, and no scaleAt.
      if (const auto p = pointsOf(r)) {
        a.points = p->first;
        a.scale = p->second;
        // Leads back to the filled cell: scale 2 is column index PointsCol + 1.
        a.scaleAt = position(r, PointsCol + p->second - 1);
      }
      a.next = nextOf(r);
      q.answers.push_back(std::move(a));
    }
    add(std::move(q), first);
  }

  const CsvRead& csv_;
  std::vector<Statement> out_;
  // Filled by nameQuestions before nextOf looks names up; the value is the question's number,
  // counted from 1.
  std::map<std::string, std::uint16_t> names_;
};

// ---- the other way: statements to rows

struct Refusal {
  // Tells the first thing that does not fit the table; tableOfStatements returns it in place of
  // rows.
  std::string why;
};

// A text as a cell: CR as a line break; bytes a cell cannot hold refused.
std::string cellOf(const kit::Text& text, const std::string& what) {
  for (char c : text) {
    const auto b = static_cast<kit::Byte>(c);
    // Byte 10 is refused with the other control bytes, so a line break in the finished cell can
    // only stand for a CR, and textOf turns it back into one.
    if ((b < 0x20 && b != CR) || b == 0x7F || b == 0xFF)
      throw Refusal{what + " holds a control byte or byte FF, which a table cannot hold"};
  }
  std::string out = kit::cp866::toUtf8(text);
  for (char& c : out)
    if (c == CR) c = '\n';
  return out;
}

std::string nextCell(const NextRef& ref) {
  // Both ways of saying the end give the same word, which reads back as the End kind; which of the
  // two it was is not kept.
  if (ref.kind == NextRef::Kind::End || ref.number == library::EndOfTest) return "end";
  if (ref.kind == NextRef::Kind::Name) return ref.name;
  return std::to_string(ref.number);
}

// std::visit needs a call operator for each statement type, so a type added to StatementBody will
// not compile until it has a rule here.
class TableWriter {
 public:
  std::vector<CsvRow> write(const std::vector<Statement>& statements) {
    for (std::size_t i = 0; i < statements.size(); ++i) {
      // Set before the visit, because the end mark is accepted only as the last statement.
      last_ = i + 1 == statements.size();
      std::visit([this](const auto& s) { (*this)(s); }, statements[i].body);
    }
    // A record still held here has no question whose rows could show it.
    if (points_ || next_) throw Refusal{"a points or next table stands after the last question"};
    // A test without questions and without an end mark still gets its header row.
    if (!itemsBegun_) header();
    return std::move(rows_);
  }

  void operator()(const TitleStmt& s) { headRow({"title", cellOf(s.title, "the title")}); }
  void operator()(const ScaleStmt& s) {
    // An empty cell reads back as no name, so an empty record would be lost. Range texts follow
    // the same rule.
    if (s.name && s.name->empty()) throw Refusal{"scale " + std::to_string(s.number) + " has an empty name record"};
    headRow({"scale", std::to_string(s.number), s.name ? cellOf(*s.name, "a scale's name") : ""});
  }
  void operator()(const RangeStmt& s) {
    if (s.hasText && s.text.empty()) throw Refusal{"a range has an empty text record"};
    headRow({"range", std::to_string(s.low), std::to_string(s.high), s.hasText ? cellOf(s.text, "a range's text") : ""});
  }
  void operator()(const PointsStmt& s) {
    // Points are taken once and only ahead of a next table, since the reader gives the two back in
    // that order.
    if (points_ || next_) throw Refusal{"a points record stands where the table has none"};
    points_ = s;
  }
  void operator()(const NextStmt& s) {
    if (next_) throw Refusal{"two next tables stand before one question"};
    next_ = s;
  }
  void operator()(const QuestionStmt& s) {
    if (!itemsBegun_) header();
    ++questions_;
    if (!s.answers.empty() && (points_ || next_)) throw Refusal{"a points or next record stands before a question's own answers"};
    // A question without answers of its own takes as many rows as its held records need, and at
    // least one for its number and text. Three points and no next give 3 rows; three points and
    // two nexts give a count of 3 and are refused below. So is an empty record, as the count is
    // never 0.
    const std::size_t count = s.answers.empty() ? std::max({std::size_t{1}, points_ ? points_->points.size() : 0,
                                                            next_ ? next_->next.size() : 0})
                                                : s.answers.size();
    if ((points_ && points_->points.size() != count) || (next_ && next_->next.size() != count))
      throw Refusal{"question " + std::to_string(questions_) + " has points and next records of different counts"};
    for (std::size_t k = 0; k < count; ++k) {
      CsvRow row(answerColumns().size());
      if (k == 0) {
        row[QuestionCol] = std::to_string(questions_);
        row[NameCol] = s.name;
        row[TextCol] = cellOf(s.text, "question " + std::to_string(questions_) + "'s text");
      }
      if (s.answers.empty()) unlabelled(row, k);
      else labelled(row, s.answers[k], k);
      rows_.push_back(std::move(row));
    }
    // The records belong to this question alone; left set, they would also be applied to the one
    // after it.
    points_.reset();
    next_.reset();
  }
  void operator()(const EndStmt&) {
    if (!last_) throw Refusal{"an end mark stands before the last question"};
    if (!itemsBegun_) header();
    rows_.push_back({"end"});
  }
  void operator()(const ScaleNameStmt&) { throw Refusal{"a scale name record stands apart from its scale"}; }
  void operator()(const RangeTextStmt&) { throw Refusal{"a range text record stands apart from its range"}; }
  void operator()(const LabelsStmt&) { throw Refusal{"an answers record stands apart from its question"}; }
  void operator()(const BytesStmt&) { throw Refusal{"it holds records the readable statements do not cover"}; }

 private:
  void headRow(CsvRow row) {
    // Head rows are read only above the header, so once that is written they have no place.
    if (itemsBegun_) throw Refusal{"a title, scale or range record stands after the first question"};
    rows_.push_back(std::move(row));
  }
  void header() {
    itemsBegun_ = true;
    rows_.push_back(answerColumns());
  }
  void points(CsvRow& row, kit::Byte points, kit::Byte scale, bool always) const {
    if (scale < 1 || scale > Scales)
      throw Refusal{"question " + std::to_string(questions_) + " has an answer scoring on scale " + std::to_string(scale) +
                    ", which has no column"};
    // An empty cell means 0 on scale 1, so a labelled answer leaves that out, but 0 on scale 2 is
    // written or the scale would be lost. Points records set always, since one made only of
    // defaults would otherwise vanish from the table.
    if (always || points != 0 || scale != 1) row[PointsCol + scale - 1] = std::to_string(points);
  }
  void labelled(CsvRow& row, const AnswerLine& a, std::size_t k) const {
    const std::string what = "question " + std::to_string(questions_) + "'s answer " + std::to_string(k + 1);
    row[AnswerCol] = cellOf(a.label, what);
    const auto position = static_cast<kit::Byte>(k < 9 ? '1' + k : '0');
    // The key is left out when the reader would give the same one by position. An answer with an
    // empty label needs it written, as the reader refuses a row that has neither.
    if (a.key != position || a.label.empty()) row[KeyCol] = cellOf(kit::Text(1, static_cast<char>(a.key)), what + "'s key");
    points(row, a.points, a.scale, false);
    if (a.next) row[NextCol] = nextCell(*a.next);
  }
  void unlabelled(CsvRow& row, std::size_t k) const {
    if (points_) points(row, points_->points[k].first, points_->points[k].second, true);
    if (next_) row[NextCol] = nextCell(next_->next[k]);
  }

  std::vector<CsvRow> rows_;
  std::optional<PointsStmt> points_;
  std::optional<NextStmt> next_;
  bool itemsBegun_ = false, last_ = false;
  int questions_ = 0;
};

}  // namespace

// The order must match the Column enum, by which cells are indexed: "next" is index 10, the last
// of the 11 names.
const std::vector<std::string>& answerColumns() {
  static const std::vector<std::string> names{"question", "name",     "text",     "answer",   "key", "points 1",
                                              "points 2", "points 3", "points 4", "points 5", "next"};
  return names;
}

std::variant<std::vector<Statement>, TableFault> statementsOfTable(const CsvRead& table) {
  try {
    // Only a Fault becomes a result; an exception of another type passes through to the caller.
    return TableReader(table).read();
  } catch (const Fault& f) {
    return f.fault;
  }
}

std::variant<std::vector<CsvRow>, std::string> tableOfStatements(const std::vector<Statement>& statements) {
  try {
    return TableWriter().write(statements);
  } catch (const Refusal& r) {
    return r.why;
  }
}

}  // namespace tstbib
