/*
 * Turns lexed source lines into the entries and statements of the source model. readSource runs
 * the lexer, hands its lines to a one-use Parser and turns a thrown SourceError into a result that
 * carries the file name. The parser walks one line at a time with a token cursor: the first word
 * picks a handler, which consumes its tokens, while a line that starts with a string extends the
 * text opened before it. State kept between lines decides what a line may attach to: the open
 * text, the open answer set and the last statement of the last entry.
 */
#include "source_reader.h"

#include <charconv>
#include <map>

#include "source_lexer.h"

namespace tstbib {
namespace {

constexpr kit::Byte CR = 13;

// The file name stays empty here; readSource fills it in when it catches the error.
SourceError errorAt(Position at, std::string message) {
  return SourceError{"", at, std::move(message)};
}

// One parser reads one file: parse moves file_ out at the end, and names, sets and flags are not
// reset.
class Parser {
 public:
  SourceFile parse(const std::vector<SourceLine>& lines) {
    // An entry exists from the start, so that statements before or without a test line have a
    // place to go; implicitFirst_ says that no test line has claimed it yet.
    file_.entries.emplace_back();
    file_.entries.back().at = {1, 1};
    for (const SourceLine& line : lines) {
      line_ = &line;
      next_ = 0;
      if (file_.tail) throw errorAt(line.tokens[0].at, "nothing may follow the tail byte");
      // A test begun by no "test" line stands where its first line does.
      if (&line == &lines.front()) entry().at = line.tokens[0].at;
      if (line.tokens[0].kind == Token::Kind::String) textLine();
      else statement();
    }
    // A file without statements gives no entries, rather than one empty test. A test line clears
    // implicitFirst_, so an empty test begun by one stays.
    if (file_.entries.size() == 1 && implicitFirst_ && entry().statements.empty() &&
        !entry().storedLength) {
      file_.entries.clear();
    }

    return std::move(file_);
  }

 private:
  SourceEntry& entry() { return file_.entries.back(); }

  // Tokens of the current line.
  bool more() const { return next_ < line_->tokens.size(); }
  const Token& peek() const { return line_->tokens[next_]; }
  // Place for a fault about something missing, after the last token: the word "scale" alone at
  // column 1 gives 1 + 5 + 1 = 7.
  Position endOfLine() const {
    const Token& last = line_->tokens.back();
    return {last.at.line, last.at.column + static_cast<int>(last.text.size()) + 1};
  }
  // Moves the cursor only when the token fits. The reference returned points into the line list
  // that readSource holds, so it outlasts the handler.
  const Token& take(Token::Kind kind, const std::string& what) {
    if (!more()) throw errorAt(endOfLine(), "expected " + what + " here");
    const Token& t = line_->tokens[next_];
    if (t.kind != kind) throw errorAt(t.at, "expected " + what + " here");
    ++next_;
    return t;
  }
  const Token& word(const std::string& what) { return take(Token::Kind::Word, what); }
  kit::Text string(const std::string& what) { return take(Token::Kind::String, what).text; }
  bool nextIsString() const { return more() && peek().kind == Token::Kind::String; }
  void endLine() {
    if (!more()) return;
    if (peek().kind == Token::Kind::String)
      throw errorAt(peek().at, "unexpected text in quotes at the end of the line");
    throw errorAt(peek().at, "unexpected '" + peek().text + "' at the end of the line");
  }

  long number(long max, std::string what = "") {
    if (what.empty()) what = "a number from 0 to " + std::to_string(max);
    const Token& t = word(what);
    long value = 0;
    // The whole word must be read as a number in range: stopping early ("12x"), overflow, and
    // values below 0 or above max all give the same fault.
    const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
    if (ec != std::errc{} || end != t.text.data() + t.text.size() || value < 0 || value > max)
      throw errorAt(t.at, "expected " + what + " here, not '" + t.text + "'");
    return value;
  }
  kit::Byte byteNumber() { return static_cast<kit::Byte>(number(255)); }
  std::uint16_t wordNumber() { return static_cast<std::uint16_t>(number(65535)); }
  // A scale's number, read as a byte (the compiler names one out of range);
  // said as what is meant: a scale statement 1..5, an answer's scale 0..5.
  kit::Byte scaleNumber(int least) {
    return static_cast<kit::Byte>(number(255, "a scale number from " + std::to_string(least) + " to 5"));
  }

  kit::Byte hexByte() {
    const Token& t = word("a byte in two hex digits");
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value, 16);
    // Length and end are both checked, as from_chars accepts shorter runs: "7" and "0x" are
    // refused, "0D" gives 13.
    if (t.text.size() != 2 || ec != std::errc{} || end != t.text.data() + 2)
      throw errorAt(t.at, "expected a byte in two hex digits here, not '" + t.text + "'");
    return static_cast<kit::Byte>(value);
  }

  kit::Byte key() {
    const Token& t = take(Token::Kind::String, "a key in quotes");
    // Strings are code page 866 bytes by now, so a Cyrillic letter counts as one character too.
    if (t.text.size() != 1) throw errorAt(t.at, "a key is exactly one character");
    return static_cast<kit::Byte>(t.text[0]);
  }

  static bool isNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  }

  NextRef nextRef() {
    const Token& t = word("a question name or number, or end");
    NextRef ref;
    ref.at = t.at;
    if (t.text == "end") ref.kind = NextRef::Kind::End;
    else if (isNumber(t.text)) {
      // Steps back over the word just taken, so that wordNumber reads it again with its range
      // check.
      --next_;
      ref.number = wordNumber();
    } else {
      ref.kind = NextRef::Kind::Name;
      ref.name = t.text;
    }
    return ref;
  }

  // Adding a statement may move the vector that text_ points into, so the open text is closed
  // here; openText must therefore come after add.
  void add(StatementBody body, Position at) {
    entry().statements.push_back(Statement{std::move(body), at});
    text_ = nullptr;
  }

  // The string lines after a question, range or range text join with CR.
  void openText(kit::Text* target, bool* hasLine) {
    // Both pointers lead into the statement just stored, or to anyLine_ for the flag, and hold
    // only until the next statement or test is added.
    text_ = target;
    textHasLine_ = hasLine;
    *hasLine = false;
    if (nextIsString()) appendLine(string("text"));
  }
  void appendLine(const kit::Text& line) {
    // The flag, not the text's emptiness, tells whether a line came before: an empty line and then
    // "b" give CR, b.
    if (*textHasLine_) text_->push_back(static_cast<char>(CR));
    *text_ += line;
    *textHasLine_ = true;
  }

  void textLine() {
    const Token& t = line_->tokens[0];
    if (text_ == nullptr) {
      throw errorAt(t.at, afterAnswers_ ? "question text goes before the answers"
                                        : "a text line must follow a question, range or rangetext");
    }
    ++next_;
    appendLine(t.text);
    endLine();
  }

  void statement() {
    const Token& w = word("a statement");
    const Position at = w.at;
    const std::string& k = w.text;
    afterAnswers_ = false;
    // Returns before the set is closed, so answer lines in a row go on filling openSet_, while the
    // other statements close it. No endLine is needed, as answerLine reads to the end of the line.
    if (k == "answer") return answer(at);
    openSet_ = nullptr;
    if (k == "answerset") answerSet(at);
    else if (k == "answers") useSet(at);
    else if (k == "test") testStart(at);
    else if (k == "length") storedLength(at);
    else if (k == "tail") { file_.tail = hexByte(); file_.tailAt = at; text_ = nullptr; }
    else if (k == "title") add(TitleStmt{string("the title in quotes")}, at);
    else if (k == "scale") scale(at);
    else if (k == "scalename") add(ScaleNameStmt{string("the scale's name in quotes")}, at);
    else if (k == "range") range(at);
    else if (k == "rangetext") rangeText(at);
    else if (k == "question") question(at);
    else if (k == "labels") labels(at);
    else if (k == "points") points(at);
    else if (k == "next") nextTable(at);
    else if (k == "end") add(EndStmt{}, at);
    else if (k == "bytes") rawBytes(at);
    else throw errorAt(at, "unknown statement '" + k + "'");
    endLine();
  }

  void testStart(Position at) {
    text_ = nullptr;
    // The first test line takes over the entry made in parse if nothing is in it yet; one that
    // comes after statements or a length starts a new entry.
    if (implicitFirst_ && entry().statements.empty() && !entry().storedLength) {
      implicitFirst_ = false;
      entry().at = at;
      return;
    }
    implicitFirst_ = false;
    // Question names are per test; answer sets stay known to the tests that follow.
    names_.clear();
    file_.entries.emplace_back();
    entry().at = at;
  }

  void storedLength(Position at) {
    if (entry().storedLength) throw errorAt(at, "the test has its length already");
    entry().storedLength = wordNumber();
    text_ = nullptr;
  }

  void scale(Position at) {
    ScaleStmt s;
    // Taken before the number is read, as reading moves the cursor past it.
    s.numberAt = more() ? peek().at : endOfLine();
    s.number = scaleNumber(1);
    if (nextIsString()) s.name = string("the scale's name");
    add(std::move(s), at);
  }

  void range(Position at) {
    RangeStmt r;
    r.lowAt = more() ? peek().at : endOfLine();
    r.low = wordNumber();
    r.high = wordNumber();
    add(std::move(r), at);
    // The range was moved into the statement, so its text is opened on the stored one. hasText
    // becomes true with the first string, even an empty one.
    auto& stored = std::get<RangeStmt>(entry().statements.back().body);
    openText(&stored.text, &stored.hasText);
  }

  void rangeText(Position at) {
    add(RangeTextStmt{}, at);
    auto& stored = std::get<RangeTextStmt>(entry().statements.back().body);
    openText(&stored.text, &anyLine_);
  }

  void question(Position at) {
    QuestionStmt q;
    if (more() && peek().kind == Token::Kind::Word) {
      const Token& n = word("a name");
      // nextRef reads numbers and "end" as other kinds of target, so a question with such a name
      // could not be reached by it.
      if (isNumber(n.text) || n.text == "end")
        throw errorAt(n.at, "a question name must not be a number or 'end'");
      if (const auto it = names_.find(n.text); it != names_.end())
        throw errorAt(n.at, "the question name '" + n.text + "' is taken (line " +
                                std::to_string(it->second) + ")");
      names_[n.text] = n.at.line;
      q.name = n.text;
    }
    add(std::move(q), at);
    auto& stored = std::get<QuestionStmt>(entry().statements.back().body);
    openText(&stored.text, &anyLine_);
  }

  // Answers may join a question only while it is the last statement of the current test; otherwise
  // this gives null.
  QuestionStmt* lastQuestion() {
    return entry().statements.empty() ? nullptr : std::get_if<QuestionStmt>(&entry().statements.back().body);
  }

  void answer(Position at) {
    text_ = nullptr;
    if (openSet_ != nullptr) {
      openSet_->push_back(answerLine(at, openSet_->size(), false));
      if (openSet_->size() > 255) throw errorAt(at, "an answer set has at most 255 answers");
      return;
    }
    QuestionStmt* q = lastQuestion();
    if (q == nullptr) throw errorAt(at, "an answer must follow a question or an answer set");
    // usedSet_ holds the entry and statement counts from when a set was used, so it matches only
    // while that question is still the last statement. The initial 0, 0 cannot match, as there is
    // at least one entry.
    if (usedSet_ == std::pair{file_.entries.size(), entry().statements.size()})
      throw errorAt(at, "this question takes its answers from an answer set; give either the set or answer lines");
    afterAnswers_ = true;
    AnswerLine a = answerLine(at, q->answers.size(), true);
    if (q->answers.size() == 255) throw errorAt(at, "a question has at most 255 answers");
    q->answers.push_back(std::move(a));
  }

  // answerset NAME, then its answer lines: labels, keys and points.
  void answerSet(Position at) {
    const Token& n = word("the answer set's name");
    if (isNumber(n.text) || n.text == "end") throw errorAt(n.at, "an answer set's name must not be a number or 'end'");
    if (const auto it = setLines_.find(n.text); it != setLines_.end())
      throw errorAt(n.at, "the answer set name '" + n.text + "' is taken (line " + std::to_string(it->second) + ")");
    setLines_[n.text] = at.line;
    // Map elements do not move, so the pointer stays valid while other sets are added. The set
    // exists from here on, empty until its answers come.
    openSet_ = &sets_[n.text];
    text_ = nullptr;
  }

  // answers NAME [scale S]: the set's answers for the question above.
  void useSet(Position at) {
    QuestionStmt* q = lastQuestion();
    if (q == nullptr) throw errorAt(at, "answers must follow a question");
    if (!q->answers.empty())
      throw errorAt(at, "this question has its answers already; give either an answer set or answer lines");
    const Token& n = word("the answer set's name");
    const auto it = sets_.find(n.text);
    if (it == sets_.end()) throw errorAt(n.at, "no answer set is named '" + n.text + "'");
    if (it->second.empty()) throw errorAt(n.at, "the answer set '" + n.text + "' has no answers");
    kit::Byte scale = 1;
    Position scaleAt;
    if (more()) {
      const Token& c = word("scale");
      if (c.text != "scale") throw errorAt(c.at, "expected scale here, not '" + c.text + "'");
      scaleAt = more() ? peek().at : endOfLine();
      scale = scaleNumber(0);
    }
    // Each answer is copied, so the set can serve further questions. Position and scale come from
    // the answers line; label, key and points stay those of the set.
    for (AnswerLine a : it->second) {
      a.at = at;
      a.scale = scale;
      a.scaleAt = scaleAt;
      q->answers.push_back(std::move(a));
    }
    usedSet_ = {file_.entries.size(), entry().statements.size()};
    text_ = nullptr;
    afterAnswers_ = true;
  }

  // One answer line; in an answer set without scale and next, which the
  // question gives.
  AnswerLine answerLine(Position at, std::size_t before, bool inQuestion) {
    AnswerLine a;
    a.at = at;
    a.label = string("the answer's label in quotes");
    // Default key by position: before = 0 gives '1', 8 gives '9', and the tenth answer and later
    // ones get '0'. A key option replaces it.
    a.key = static_cast<kit::Byte>(before < 9 ? '1' + before : '0');
    const std::string options = inQuestion ? "key, points, scale or next" : "key or points";
    std::map<std::string, bool> seen;
    while (more()) {
      const Token& c = word(options);
      // operator[] adds an unseen word as false, so only a repeat throws.
      if (seen[c.text]) throw errorAt(c.at, "'" + c.text + "' is given twice");
      seen[c.text] = true;
      if (!inQuestion && (c.text == "scale" || c.text == "next")) {
        throw errorAt(c.at, "an answer set gives labels, keys and points; '" + c.text +
                                "' goes with each question (answers NAME scale S, or answer lines)");
      }
      if (c.text == "key") a.key = key();
      else if (c.text == "points") a.points = byteNumber();
      else if (c.text == "scale") {
        a.scaleAt = more() ? peek().at : endOfLine();
        a.scale = scaleNumber(0);
      }
      else if (c.text == "next") a.next = nextRef();
      else throw errorAt(c.at, "expected " + options + " here, not '" + c.text + "'");
    }
    return a;
  }

  void labels(Position at) {
    LabelsStmt s;
    while (more()) {
      kit::Text label = string("a label in quotes");
      s.labels.emplace_back(std::move(label), key());
    }
    if (s.labels.size() > 255) throw errorAt(at, "a record holds at most 255 answers");
    add(std::move(s), at);
  }

  void points(Position at) {
    PointsStmt s;
    while (more()) {
      // Read into a variable first, because the order in which two call arguments are evaluated is
      // not fixed. The points come first, then their scale.
      const kit::Byte p = byteNumber();
      s.points.emplace_back(p, byteNumber());
    }
    if (s.points.size() > 255) throw errorAt(at, "a record holds at most 255 answers");
    add(std::move(s), at);
  }

  void nextTable(Position at) {
    NextStmt s;
    while (more()) s.next.push_back(nextRef());
    if (s.next.size() > 255) throw errorAt(at, "a record holds at most 255 answers");
    add(std::move(s), at);
  }

  void rawBytes(Position at) {
    BytesStmt s;
    // The first byte is read before more() is asked, so a bytes line needs at least one; labels,
    // points and next accept an empty list.
    do s.bytes.push_back(hexByte());
    while (more());
    add(std::move(s), at);
  }

  SourceFile file_;
  const SourceLine* line_ = nullptr;
  std::size_t next_ = 0;
  bool implicitFirst_ = true;
  kit::Text* text_ = nullptr;
  bool* textHasLine_ = nullptr;
  bool anyLine_ = false;  // for texts whose record stands without lines too
  bool afterAnswers_ = false;
  std::map<std::string, int> names_;
  std::map<std::string, std::vector<AnswerLine>> sets_;  // answer sets of the file, by name
  std::map<std::string, int> setLines_;
  std::vector<AnswerLine>* openSet_ = nullptr;  // the set whose answer lines follow
  std::pair<std::size_t, std::size_t> usedSet_;  // entries and statements when a question took a set
};

}  // namespace

ReadResult readSource(std::string_view utf8, const std::string& fileName) {
  ReadResult result;
  try {
    const auto lines = lexSource(utf8);
    result.file = Parser().parse(lines);
    result.file->fileName = fileName;
  } catch (SourceError& e) {
    // Faults of the lexer and of the parser both arrive here without a file name, so both get it
    // in this one place.
    e.fileName = fileName;
    result.error = std::move(e);
  }
  return result;
}

}  // namespace tstbib
