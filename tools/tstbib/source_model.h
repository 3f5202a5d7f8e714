// What a source file says, before it becomes library bytes: entries of
// statements, most of which stand for one or a few body records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kit/types.h"

namespace tstbib {

// 1-based line and column (columns count characters, not bytes).
struct Position {
  int line = 0;
  int column = 0;
};

// Where an answer leads: a question number, a question's name, or the end.
struct NextRef {
  enum class Kind { Number, Name, End } kind = Kind::Number;
  std::uint16_t number = 0;
  std::string name;
  Position at;
};

struct AnswerLine {
  kit::Text label;
  kit::Byte key = 0;
  kit::Byte points = 0;
  kit::Byte scale = 1;
  std::optional<NextRef> next;
  Position at;
  Position scaleAt;  // of its scale number, when given
};

struct TitleStmt { kit::Text title; };
struct ScaleStmt {
  kit::Byte number = 1;
  std::optional<kit::Text> name;
  Position numberAt;
};
struct ScaleNameStmt { kit::Text name; };
struct RangeStmt {
  std::uint16_t low = 0, high = 0;
  bool hasText = false;  // no text lines: no range text record
  kit::Text text;
  Position lowAt;
};
struct RangeTextStmt { kit::Text text; };
struct QuestionStmt {
  std::string name;  // empty when the question has none
  kit::Text text;
  std::vector<AnswerLine> answers;  // empty: the records before it stand
};
struct LabelsStmt { std::vector<std::pair<kit::Text, kit::Byte>> labels; };
struct PointsStmt { std::vector<std::pair<kit::Byte, kit::Byte>> points; };
struct NextStmt { std::vector<NextRef> next; };
struct EndStmt {};
struct BytesStmt { std::vector<kit::Byte> bytes; };

using StatementBody = std::variant<TitleStmt, ScaleStmt, ScaleNameStmt, RangeStmt, RangeTextStmt,
                                   QuestionStmt, LabelsStmt, PointsStmt, NextStmt, EndStmt,
                                   BytesStmt>;

struct Statement {
  StatementBody body;
  Position at;
};

// One library entry: one test.
struct SourceEntry {
  std::vector<Statement> statements;
  std::optional<std::uint16_t> storedLength;  // a length field longer than the body
  Position at;
};

struct SourceFile {
  std::string fileName;
  std::vector<SourceEntry> entries;
  std::optional<kit::Byte> tail;  // one byte after the last entry
  Position tailAt;
};

// A fault in a source, at its place.
struct SourceError {
  std::string fileName;
  Position at;
  std::string message;
  std::string describe() const {
    return fileName + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
           message;
  }
};

}  // namespace tstbib
