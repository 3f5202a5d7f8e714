// The name asked as a line: what cannot be stored as typed is refused in
// words and asked again, never changed without a word.
#include "shell/plain_name.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "kit/cp866.h"

namespace shell {
namespace {

using namespace kit::literals;

// Plays the terminal for askNameInLines: replies come from a queue, and everything written is
// gathered as UTF-8 text in one string. The tests compare the name returned and, for refusals, the
// whole exchange of prompts and reasons. An exhausted queue stands for the end of the input.
class ScriptedLines final : public testrun::PlainLines {
 public:
  explicit ScriptedLines(std::deque<kit::Text> replies) : replies_(std::move(replies)) {}
  void write(std::string_view text) override { out += kit::cp866::toUtf8(text); }
  std::optional<kit::Text> readLine() override {
    if (replies_.empty()) return std::nullopt;
    kit::Text r = replies_.front();
    replies_.pop_front();
    return r;
  }
  std::string out;

 private:
  std::deque<kit::Text> replies_;
};

TEST(PlainName, WhatCannotBeStoredAsTypedIsRefusedInWords) {
  struct Case {
    kit::Text reply;
    const char* refusal;
  };
  const Case cases[] = {
      {"   ", "Фамилия и имя не введены."},
      {kit::Text(39, 'a'), "Фамилия и имя длиннее 38 знаков."},
      {kit::Text(1, '\0') + "ванова"_866, "В фамилии и имени есть знак, который программа не может записать."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The second reply is acceptable, so the asking ends; its outer spaces are dropped and the
    // inner run becomes one.
    ScriptedLines lines({c.reply, "  Иванова    Анна "_866});
    EXPECT_EQ(askNameInLines(lines, 38), "Иванова Анна"_866);
    EXPECT_EQ(lines.out, "Введите фамилию и имя: " + std::string(c.refusal) + "\nВведите фамилию и имя: ");
  }
  // Exactly 38 characters pass, while 39 are refused above.
  ScriptedLines fits({kit::Text(38, 'a')});
  EXPECT_EQ(askNameInLines(fits, 38), kit::Text(38, 'a'));
}

TEST(PlainName, EscOrTheEndOfTheInputGiveNoName) {
  // Esc cancels even after letters already typed in the same line.
  ScriptedLines esc({"Иванова\x1b"_866});
  EXPECT_EQ(askNameInLines(esc, 38), std::nullopt);
  ScriptedLines none({});
  EXPECT_EQ(askNameInLines(none, 38), std::nullopt);
}

}  // namespace
}  // namespace shell
