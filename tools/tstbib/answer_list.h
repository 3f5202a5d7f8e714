// Answer lists as the tool writes and reads them: "1,2,1", with repeats
// folded: "1*40" is answer 1 forty times, "(1,3)*5" the pair five times.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tstbib {

std::string formatAnswers(const std::vector<int>& answers);
std::optional<std::vector<int>> parseAnswers(const std::string& text);

}  // namespace tstbib
