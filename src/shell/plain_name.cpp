/*
 * Repeats the question until a line passes, tidying blanks before any check so that the length
 * limit counts only the cleaned name.
 */
#include "shell/plain_name.h"

#include "kit/cp866.h"
#include "kit/strings.h"

namespace shell {

using namespace kit::literals;

kit::Text singleBlanks(std::string_view text) {
  kit::Text out;
  for (const char c : kit::trim(text)) {
    // With "A", two blanks and "B", the second blank finds one already ending the output and is
    // dropped.
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::optional<kit::Text> askNameInLines(testrun::PlainLines& lines, std::size_t maxLength) {
  for (;;) {
    lines.write("Введите фамилию и имя: "_866);
    const auto reply = lines.readLine();
    // Esc cancels wherever it stands in the line, even after typed text.
    if (!reply || reply->find('\x1b') != kit::Text::npos) return std::nullopt;
    const kit::Text name = singleBlanks(*reply);
    if (name.find('\0') != kit::Text::npos) {
      lines.write("В фамилии и имени есть знак, который программа не может записать.\n"_866);
    } else if (name.size() > maxLength) {
      lines.write("Фамилия и имя длиннее "_866 + kit::numberToText(static_cast<int>(maxLength)) + " знаков.\n"_866);
    } else if (name.empty()) {
      lines.write("Фамилия и имя не введены.\n"_866);
    } else {
      return name;
    }
  }
}

}  // namespace shell
