/*
 * Reads a library back into statements and writes them as source text. Each body is split into
 * records, and neighbouring records are joined into the most readable statement that fits. That
 * statement is compiled again and kept only if it gives exactly the bytes it was read from;
 * otherwise the first record is kept as raw bytes. The reading code can therefore propose a
 * statement freely, since the comparison decides.
 */
#include "decompiler.h"

#include <algorithm>

#include "body_records.h"
#include "compiler.h"
#include "listing.h"
#include "source_writer.h"

namespace tstbib {

namespace record = library::record;
namespace {

constexpr std::uint16_t EndOfTest = 351;

// A 0 stays the plain number 0, which the compiler writes back as 0.
NextRef nextRef(std::uint16_t number) {
  NextRef r;
  if (number == EndOfTest) r.kind = NextRef::Kind::End;
  else r.number = number;
  return r;
}

// Records i.. as answers, points, an optional next table and the question,
// all for the same number of answers: one question with its answer lines.
std::optional<std::pair<QuestionStmt, std::size_t>> questionGroup(
    const std::vector<BodyRecord>& r, std::size_t i) {
  // Returns nothing unless the whole pattern is there, and the records are then tried one at a
  // time. On success the second value is the number of records used: 3 without a next table, 4
  // with one.
  if (i + 2 >= r.size() || r[i].code != record::Answers || r[i + 1].code != record::Points) return {};
  const int n = r[i].count;
  std::size_t q = i + 2;
  const BodyRecord* next = nullptr;
  if (r[q].code == record::NextTable) next = &r[q++];
  // A count of 0 cannot be grouped, because a question statement without answers compiles to its
  // text alone and the empty records would be lost.
  if (q >= r.size() || r[q].code != record::Question || n == 0 || r[i + 1].count != n ||
      (next != nullptr && next->count != n))
    return {};
  QuestionStmt s;
  s.text = r[q].text;
  const bool anyNext =
      next != nullptr && std::any_of(next->next.begin(), next->next.end(), [](auto v) { return v != 0; });
  for (int k = 0; k < n; ++k) {
    AnswerLine a;
    a.label = r[i].labels[k].first;
    a.key = r[i].labels[k].second;
    a.points = r[i + 1].points[k].first;
    a.scale = r[i + 1].points[k].second;
    // A 0 normally means no next and is left out, so a table 0 5 gives only the second answer a
    // next. In a table of zeros that would drop the whole record when built, so the first answer
    // gets an explicit 0, which makes the compiler write the table again.
    if (next != nullptr && (next->next[k] != 0 || (!anyNext && k == 0))) a.next = nextRef(next->next[k]);
    s.answers.push_back(std::move(a));
  }
  return std::pair{std::move(s), q + 1 - i};
}

// One record alone as a statement; nullopt for the ones only bytes express.
std::optional<StatementBody> single(const BodyRecord& r, const BodyRecord* following, bool& usedFollowing) {
  // Tells the caller whether the following record was absorbed as a scale's name or a range's
  // text, and so whether to step over two records. A cut follower is never absorbed.
  usedFollowing = false;
  switch (r.code) {
    case record::Title: return TitleStmt{r.text};
    case record::Scale: {
      ScaleStmt s{static_cast<kit::Byte>(r.count), std::nullopt, {}};
      if (following != nullptr && following->code == record::ScaleName && !following->cut) {
        s.name = following->text;
        usedFollowing = true;
      }
      return s;
    }
    case record::ScaleName: return ScaleNameStmt{r.text};
    case record::Range: {
      RangeStmt s{r.low, r.high, false, {}, {}};
      if (following != nullptr && following->code == record::RangeText && !following->cut) {
        s.hasText = true;
        s.text = following->text;
        usedFollowing = true;
      }
      return s;
    }
    case record::RangeText: return RangeTextStmt{r.text};
    case record::Question: return QuestionStmt{"", r.text, {}};
    case record::Answers: return LabelsStmt{r.labels};
    case record::Points: return PointsStmt{r.points};
    case record::NextTable: {
      NextStmt s;
      for (std::uint16_t v : r.next) s.next.push_back(nextRef(v));
      return s;
    }
    case record::EndMark: return EndStmt{};
    default: return std::nullopt;
  }
}

void appendBytes(std::vector<Statement>& out, std::span<const kit::Byte> bytes) {
  if (!out.empty()) {
    // The size is tested before the bytes are added, so 16 is the point where a new statement
    // starts and not a maximum: a statement holding 15 bytes still takes a record of 10 and ends
    // with 25.
    if (auto* raw = std::get_if<BytesStmt>(&out.back().body); raw != nullptr && raw->bytes.size() < 16) {
      raw->bytes.insert(raw->bytes.end(), bytes.begin(), bytes.end());
      return;
    }
  }
  out.push_back(Statement{BytesStmt{{bytes.begin(), bytes.end()}}, {}});
}

// A refusal by the compiler counts as a mismatch. A scale number 7 or a range whose low bound is
// above its high one thus ends up as bytes and does not stop the dump.
bool compilesTo(const Statement& s, std::span<const kit::Byte> bytes) {
  try {
    const Bytes b = compileStatement(s, {});
    return std::equal(b.begin(), b.end(), bytes.begin(), bytes.end());
  } catch (const SourceError&) {
    return false;
  }
}

}  // namespace

std::vector<Statement> decompileBody(std::span<const kit::Byte> body) {
  const std::vector<BodyRecord> records = splitBody(body);
  std::vector<Statement> out;
  std::size_t i = 0;
  while (i < records.size()) {
    const BodyRecord& r = records[i];
    std::optional<StatementBody> stmt;
    std::size_t taken = 1;
    if (!r.cut) {
      if (auto group = questionGroup(records, i); group && !records[i + group->second - 1].cut) {
        stmt = std::move(group->first);
        taken = group->second;
      } else {
        const BodyRecord* following = i + 1 < records.size() ? &records[i + 1] : nullptr;
        bool usedFollowing = false;
        stmt = single(r, following, usedFollowing);
        if (usedFollowing) taken = 2;
      }
    }
    // The comparison must cover every record the statement took, from the start of the first to
    // the end of the last.
    const std::size_t end = records[i + taken - 1].offset + records[i + taken - 1].size;
    const auto bytes = body.subspan(r.offset, end - r.offset);
    if (stmt) {
      Statement s{std::move(*stmt), {}};
      if (compilesTo(s, bytes)) {
        out.push_back(std::move(s));
        i += taken;
        continue;
      }
    }
    // Not expressible as a statement: the record's own bytes.
    appendBytes(out, body.subspan(r.offset, r.size));
    // Advances by one record even if the failed statement had taken more, so the others get their
    // own attempt. A scale 7 followed by its name becomes raw bytes for the scale and a readable
    // scale name statement.
    ++i;
  }
  return out;
}

std::string dumpEntry(const RawEntry& entry, const std::string& heading) {
  std::string out = "test  # " + heading + "\n";
  // The length line appears only when the two differ, since the compiler otherwise takes the
  // length from the body.
  if (entry.storedLength != entry.body.size()) {
    out += "length " + std::to_string(entry.storedLength) + "  # the file ends after " +
           std::to_string(entry.body.size()) + " bytes of it\n";
  }
  return out + writeStatements(decompileBody(entry.body)) + "\n";
}

std::string dumpLibrary(std::span<const kit::Byte> file) {
  const RawLibrary lib = splitLibrary(file);
  std::string out;
  const Listing listing = scanListing(file, "");
  for (std::size_t k = 0; k < lib.entries.size(); ++k) {
    const RawEntry& e = lib.entries[k];
    // The offset links the two views of the file. Entries are counted in file order, while the
    // test number comes from the listing, so the two can differ once an entry is not listed.
    const int number = listing.numberAt(e.offset);
    std::string heading = "entry " + std::to_string(k + 1);
    heading += number > 0 ? ", test " + std::to_string(number) : ", not listed by the program";
    out += dumpEntry(e, heading);
  }
  // Two hex digits, high half first: a byte of value 26 is written as 1A. A tail byte of 0 is
  // written too, because the test is for presence and not value.
  if (lib.tail) out += "tail " + std::string(1, "0123456789ABCDEF"[*lib.tail >> 4]) +
                       std::string(1, "0123456789ABCDEF"[*lib.tail & 15]) +
                       "  # a stray byte after the last entry\n";
  return out;
}

}  // namespace tstbib
