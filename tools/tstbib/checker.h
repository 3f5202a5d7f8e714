// What the program would silently accept, cut or misread in a library, and
// what a run can reach: unreachable questions, dead ends, and per scale the
// totals against the ranges.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/types.h"
#include "library/test_structure.h"
#include "record_checks.h"

namespace tstbib {

struct CheckOptions {
  std::optional<int> randomRun;  // also for a random run of this many questions
};

struct Warning {
  std::string text;        // UTF-8, naming its test
  std::size_t entry = 0;   // the library entry it is about, from 0
  Finding about;           // what in the test it is about
};

struct CheckReport {
  std::vector<Warning> warnings;
  std::optional<std::string> error;  // the program would not load the library: its message (UTF-8)
};

CheckReport checkLibrary(std::span<const kit::Byte> file, std::string_view name,
                         const CheckOptions& options);

// The checks of one test body, each headed by "question N" where it is
// about one question.
std::vector<Finding> checkBody(std::span<const kit::Byte> body, const CheckOptions& options);

// "question 2", "questions 1 and 3", "questions 1, 3-5 and 9".
std::string questionsPhrase(const std::vector<int>& numbers);

// "1, 3-5, 9": numbers in order, runs joined.
std::string numberList(const std::vector<int>& numbers);

}  // namespace tstbib
