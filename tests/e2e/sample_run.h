// The run of the bundled sample's first test ("Режим дня"), step by step,
// for the tests that take it in the real program.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "pty_harness.h"

namespace e2e::sample {

inline const char* const Title = "Режим дня (ветвление и возврат)";
inline const char* const Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";
inline const char* const FirstQuestion = "Вы планируете свой день заранее?";

// Sends the key once the question stands in the testing window and the one
// before it has gone.
inline void answer(PtySession& s, const std::string& question, std::string_view key,
                   const std::string& previous = "") {
  ASSERT_TRUE(s.waitFor([&] { return s.contains(question) && (previous.empty() || !s.contains(previous)); }))
      << s.dump();
  s.send(key);
}

// From the first question to the last answer, the same way each time:
// eight answers, the hint loop taken once.
inline void answerEveryQuestion(PtySession& s) {
  const std::string plan = FirstQuestion, notes = "Вы записываете свои планы",
                    wake = "Во сколько вы обычно встаёте?", hint = "Если вы встаёте в разное время,",
                    sport = "Вы делаете зарядку по утрам?", minutes = "Сколько минут длится ваша зарядка?",
                    done = "Вы успеваете сделать всё,";
  answer(s, plan, "1");
  answer(s, notes, "1", plan);
  answer(s, wake, "4", notes);               // "Когда как" leads to the hint
  answer(s, hint, keys::Enter, wake);        // and back to the same question
  answer(s, wake, "1", hint);
  answer(s, sport, keys::Enter, wake);       // "Да" stands highlighted
  answer(s, minutes, keys::Right, sport);
  s.send(keys::Enter);                       // "10-30"
  answer(s, done, "1", minutes);
}

// The result stands in the testing window, every line of it.
inline bool resultShown(const PtySession& s) {
  return s.row(3).find(Heading) != std::string::npos && s.contains("Вы полны энергии!");
}

// The results file (append form) after the run of answerEveryQuestion into
// a directory without one: an empty line, then the result lines, in code
// page 866.
inline std::string resultsFileText() {
  using namespace kit::literals;
  std::string text = "\r\n";
  for (const kit::Text& line :
       {kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76), kit::centre(kit::cp866::fromUtf8(Title), 76),
        kit::centre("Организованность"_866, 76), "Вы прекрасно организованы!"_866, kit::Text(),
        kit::centre("Бодрость"_866, 76), "Вы полны энергии!"_866, kit::Text()})
    text += line + "\r\n";
  return text;
}

}  // namespace e2e::sample
