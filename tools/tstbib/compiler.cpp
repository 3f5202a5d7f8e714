/*
 * Turns parsed source statements into the bytes of a library. Each test is compiled in two passes:
 * the first numbers its questions, the second writes each statement's records with names resolved
 * to those numbers. The bodies are then joined, each behind a two-byte length. Any refusal travels
 * as a thrown SourceError that carries a position but no file name, until compileLibrary catches
 * it, adds the name and hands it back in the result.
 */
#include "compiler.h"

#include <limits>

#include "library/test_structure.h"

namespace tstbib {
namespace {

constexpr std::uint16_t EndOfTest = 351;
// A short string has one length byte in front of it and a text block has two, which gives the
// limits 255 and 65535.
constexpr std::size_t MaxShort = 255;
constexpr std::size_t MaxBlock = std::numeric_limits<std::uint16_t>::max();

// Appends to a buffer owned by the caller, which must outlive this object. The position is that of
// the whole statement, so a text that is too long is reported at the statement's start.
class Records {
 public:
  Records(Bytes& out, Position at) : out_(out), at_(at) {}
  void byte(kit::Byte b) { out_.push_back(b); }
  // Low byte first: 351 is 0x015F and is written as 5F 01.
  void word(std::uint16_t w) {
    byte(static_cast<kit::Byte>(w & 0xFF));
    byte(static_cast<kit::Byte>(w >> 8));
  }
  void shortString(const kit::Text& s, const char* what) {
    if (s.size() > MaxShort)
      fail(std::string(what) + " is " + std::to_string(s.size()) + " bytes long; at most 255 fit");
    byte(static_cast<kit::Byte>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void textBlock(const kit::Text& s) {
    if (s.size() > MaxBlock)
      fail("the text is " + std::to_string(s.size()) + " bytes long; at most 65535 fit");
    word(static_cast<std::uint16_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  [[noreturn]] void fail(std::string message) const { throw SourceError{"", at_, std::move(message)}; }

 private:
  Bytes& out_;
  Position at_;
};

// Numbers pass through unchecked, so a reference to a question that does not exist can still be
// written. Only a name has to be known, and its error points at the reference itself and not at
// the statement.
std::uint16_t resolve(const NextRef& ref, const NameTable& names) {
  switch (ref.kind) {
    case NextRef::Kind::End: return EndOfTest;
    case NextRef::Kind::Number: return ref.number;
    case NextRef::Kind::Name: break;
  }
  const auto it = names.find(ref.name);
  if (it == names.end()) throw SourceError{"", ref.at, "no question is named '" + ref.name + "'"};
  return it->second;
}

// What the readable statements refuse because the program would cut or
// misread it; the lower-level statements (labels, points, bytes) still
// express it, so a dump of any library builds back.
[[noreturn]] void refuse(Position at, std::string message) { throw SourceError{"", at, std::move(message)}; }

// An answer may score on no scale (0); a scale statement names 1..5.
void checkScale(kit::Byte scale, Position at, int least) {
  // The comparison with least is what separates the two uses: 0 passes for an answer, where least
  // is 0, and is refused for a scale statement, where least is 1.
  if (scale < least || scale > library::ScaleCount)
    refuse(at, "scale " + std::to_string(scale) + " does not exist; there are scales 1..5");
}

void question(Records& r, const QuestionStmt& q, const NameTable& names) {
  if (q.answers.size() > library::MaxAnswers) {
    refuse(q.answers[library::MaxAnswers].at,
           "a question has at most 10 answers; the program would drop this one and those after it");
  }
  for (const AnswerLine& a : q.answers)
    checkScale(a.scale, a.scaleAt, 0);
  if (!q.answers.empty()) {
    const auto n = static_cast<kit::Byte>(q.answers.size());
    r.byte(1);
    r.byte(n);
    for (const AnswerLine& a : q.answers) {
      r.shortString(a.label, "the label");
      r.byte(a.key);
    }
    r.byte(4);
    r.byte(n);
    for (const AnswerLine& a : q.answers) {
      r.byte(a.points);
      r.byte(a.scale);
    }
    // The next record is written only if some answer has a next, but then it needs a slot for each
    // answer, and those without one get 0. With two answers where only the first leads on, to
    // question 3, the bytes are 12, 2, 3, 0, 0, 0.
    bool anyNext = false;
    for (const AnswerLine& a : q.answers) anyNext = anyNext || a.next.has_value();
    if (anyNext) {
      r.byte(12);
      r.byte(n);
      for (const AnswerLine& a : q.answers) r.word(a.next ? resolve(*a.next, names) : 0);
    }
  }
  r.byte(3);
  r.textBlock(q.text);
}

// The visitor for a statement's body. Each kind of statement needs an overload here, or std::visit
// does not compile.
struct StatementCompiler {
  Records& r;
  const NameTable& names;

  void operator()(const TitleStmt& s) { r.byte(9); r.shortString(s.title, "the title"); }
  void operator()(const ScaleStmt& s) {
    checkScale(s.number, s.numberAt, 1);
    r.byte(2);
    r.byte(s.number);
    if (s.name) { r.byte(6); r.shortString(*s.name, "the scale's name"); }
  }
  void operator()(const ScaleNameStmt& s) { r.byte(6); r.shortString(s.name, "the scale's name"); }
  void operator()(const RangeStmt& s) {
    // Equal bounds are accepted: a range 5 5 holds the single total 5.
    if (s.low > s.high) {
      refuse(s.lowAt, "the range " + std::to_string(s.low) + " " + std::to_string(s.high) +
                          " is empty: its low bound is above its high bound, so no total falls in it");
    }
    r.byte(7);
    r.word(s.low);
    r.word(s.high);
    if (s.hasText) { r.byte(8); r.textBlock(s.text); }
  }
  void operator()(const RangeTextStmt& s) { r.byte(8); r.textBlock(s.text); }
  void operator()(const QuestionStmt& s) { question(r, s, names); }
  void operator()(const LabelsStmt& s) {
    r.byte(1);
    r.byte(static_cast<kit::Byte>(s.labels.size()));
    for (const auto& [label, key] : s.labels) { r.shortString(label, "the label"); r.byte(key); }
  }
  void operator()(const PointsStmt& s) {
    r.byte(4);
    r.byte(static_cast<kit::Byte>(s.points.size()));
    for (const auto& [points, scale] : s.points) { r.byte(points); r.byte(scale); }
  }
  void operator()(const NextStmt& s) {
    r.byte(12);
    r.byte(static_cast<kit::Byte>(s.next.size()));
    for (const NextRef& n : s.next) r.word(resolve(n, names));
  }
  void operator()(const EndStmt&) { r.byte(5); }
  // Raw bytes get no code, count or length in front, so they must already form whatever records
  // the body needs.
  void operator()(const BytesStmt& s) { for (kit::Byte b : s.bytes) r.byte(b); }
};

}  // namespace

// Unnamed questions are counted too, because the numbers are places within the test: if only the
// third question has a name, that name stands for 3. If a name occurs twice, the later question's
// number replaces the earlier one.
NameTable questionNames(const SourceEntry& entry) {
  NameTable names;
  std::uint16_t number = 0;
  for (const Statement& s : entry.statements) {
    const auto* q = std::get_if<QuestionStmt>(&s.body);
    if (q == nullptr) continue;
    ++number;
    if (!q->name.empty()) names[q->name] = number;
  }
  return names;
}

Bytes compileStatement(const Statement& statement, const NameTable& names) {
  Bytes out;
  Records r(out, statement.at);
  std::visit(StatementCompiler{r, names}, statement.body);
  return out;
}

// All names are collected before the first statement is compiled, so an answer can lead to a
// question further down. The total is checked at the end because the entry's length field has only
// 16 bits.
Bytes compileBody(const SourceEntry& entry) {
  const NameTable names = questionNames(entry);
  Bytes body;
  for (const Statement& s : entry.statements) {
    const Bytes records = compileStatement(s, names);
    body.insert(body.end(), records.begin(), records.end());
  }
  if (body.size() > MaxBlock) {
    throw SourceError{"", entry.at, "the test is " + std::to_string(body.size()) +
                                        " bytes long; a library entry holds at most 65535"};
  }
  return body;
}

// Stops at the first error. The library in the result may then already hold earlier entries, so a
// caller has to look at the error before using the bytes.
CompileResult compileLibrary(const std::vector<SourceFile>& files) {
  CompileResult result;
  Bytes& out = result.library;
  for (const SourceFile& file : files) {
    try {
      for (const SourceEntry& entry : file.entries) {
        const Bytes body = compileBody(entry);
        // A source may state a length greater than its body, which is how a dump reproduces an
        // entry cut off by the end of the file. With a length of 100 and a body of 60 bytes, the
        // field says 100 and 60 bytes follow. A smaller length is refused because it would leave
        // part of the body outside the entry.
        const std::size_t length = entry.storedLength.value_or(body.size());
        if (length < body.size()) {
          throw SourceError{"", entry.at, "the length " + std::to_string(length) +
                                              " is shorter than the test's " +
                                              std::to_string(body.size()) + " bytes"};
        }
        out.push_back(static_cast<kit::Byte>(length & 0xFF));
        out.push_back(static_cast<kit::Byte>(length >> 8));
        out.insert(out.end(), body.begin(), body.end());
      }
      if (file.tail) out.push_back(*file.tail);
    } catch (SourceError& e) {
      e.fileName = file.fileName;
      result.error = std::move(e);
      return result;
    }
  }
  return result;
}

}  // namespace tstbib
