/*
 * Turns parsed statements back into source text. writeStatements passes the body of each statement
 * to Writer, which returns its finished lines, and then adjusts only the blank line in front of
 * them. Texts, labels and keys go through quoted, which turns code page 866 bytes into UTF-8 and
 * escapes the bytes that would end the string or break the line. An answer line leaves out a value
 * that equals its default.
 */
#include "source_writer.h"

#include <cstdio>

#include "kit/cp866.h"

namespace tstbib {
namespace {

constexpr char CR = 13;

std::string hex(kit::Byte b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

std::string n(int v) { return std::to_string(v); }

// Text blocks: one quoted line per line of the text, indented.
std::string textLines(const kit::Text& text) {
  // The number of lines written is the number of CRs plus one. An empty text gives one line with
  // "", and a text that ends in CR gives a last line with "", so the split loses nothing.
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = text.find(CR, start);
    out += "  " + quoted(text.substr(start, cr == kit::Text::npos ? kit::Text::npos : cr - start)) + "\n";
    if (cr == kit::Text::npos) return out;
    start = cr + 1;
  }
}

// 351 is the question number of the result, so it is written as the word and not as a number.
std::string nextText(std::uint16_t number) { return number == 351 ? "end" : n(number); }

// Index 0 to 8 gives '1' to '9'; index 9 and each later one gives '0'.
kit::Byte defaultKey(std::size_t index) {
  return static_cast<kit::Byte>(index < 9 ? '1' + index : '0');
}

struct Writer {
  std::string operator()(const TitleStmt& s) { return "title " + quoted(s.title) + "\n"; }
  std::string operator()(const ScaleStmt& s) {
    return "\nscale " + n(s.number) + (s.name ? " " + quoted(*s.name) : "") + "\n";
  }
  std::string operator()(const ScaleNameStmt& s) { return "scalename " + quoted(s.name) + "\n"; }
  // hasText decides, not the length: a range with an empty text still gets a "" line, which keeps
  // it apart from a range without text.
  std::string operator()(const RangeStmt& s) {
    return "range " + n(s.low) + " " + n(s.high) + "\n" + (s.hasText ? textLines(s.text) : "");
  }
  std::string operator()(const RangeTextStmt& s) { return "rangetext\n" + textLines(s.text); }
  std::string operator()(const QuestionStmt& s) {
    std::string out = "\nquestion" + (s.name.empty() ? "" : " " + s.name) + "\n" + textLines(s.text);
    for (std::size_t i = 0; i < s.answers.size(); ++i) {
      const AnswerLine& a = s.answers[i];
      out += "  answer " + quoted(a.label);
      // The third answer with key '3' gets no key part; with key 'A' it gets key "A".
      if (a.key != defaultKey(i)) out += " key " + quoted(kit::Text(1, static_cast<char>(a.key)));
      if (a.points != 0) out += " points " + n(a.points);
      if (a.scale != 1) out += " scale " + n(a.scale);
      // An End reference and the number 351 both come out as end.
      if (a.next) out += " next " + (a.next->kind == NextRef::Kind::Name ? a.next->name
                                     : a.next->kind == NextRef::Kind::End ? "end"
                                                                          : nextText(a.next->number));
      out += "\n";
    }
    return out;
  }
  std::string operator()(const LabelsStmt& s) {
    std::string out = "labels";
    for (const auto& [label, key] : s.labels)
      out += " " + quoted(label) + " " + quoted(kit::Text(1, static_cast<char>(key)));
    return out + "\n";
  }
  std::string operator()(const PointsStmt& s) {
    std::string out = "points";
    for (const auto& [points, scale] : s.points) out += " " + n(points) + " " + n(scale);
    return out + "\n";
  }
  std::string operator()(const NextStmt& s) {
    std::string out = "next";
    for (const NextRef& r : s.next)
      out += " " + (r.kind == NextRef::Kind::End ? std::string("end") : nextText(r.number));
    return out + "\n";
  }
  std::string operator()(const EndStmt&) { return "end\n"; }
  std::string operator()(const BytesStmt& s) {
    std::string out = "bytes";
    for (kit::Byte b : s.bytes) out += " " + hex(b);
    return out + "\n";
  }
};

}  // namespace

std::string quoted(const kit::Text& text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto b = static_cast<kit::Byte>(ch);
    // Quote and backslash are tested first and keep their own character after the backslash.
    // Control bytes become two hex digits, so a CR inside a title is written as \x0D and the
    // string stays on one line.
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F || b == 0xFF) {
      out += "\\x" + hex(b);
    } else {
      kit::cp866::appendUtf8(out, kit::cp866::textChar(b));
    }
  }
  return out + "\"";
}

// Separate answers, points and next records stand with the question after
// them, the one they are for: a blank line before them, none after.
bool separateRecord(const Statement& s) {
  return std::holds_alternative<LabelsStmt>(s.body) || std::holds_alternative<PointsStmt>(s.body) ||
         std::holds_alternative<NextStmt>(s.body);
}

std::string writeStatements(const std::vector<Statement>& statements) {
  std::string out;
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const Statement& s = statements[i];
    // For labels, points, question the blank line comes before labels only: points follows a
    // separate record and gets none, and the newline that Writer puts in front of question is
    // erased.
    const bool afterSeparate = i > 0 && separateRecord(statements[i - 1]);
    std::string text = std::visit(Writer{}, s.body);
    if (afterSeparate && text.starts_with("\n")) text.erase(0, 1);
    if (separateRecord(s) && !afterSeparate) text.insert(0, "\n");
    out += text;
  }
  return out;
}

}  // namespace tstbib
