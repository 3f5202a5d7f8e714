// A request to leave the program that was confirmed where the screen could
// not show the exit question (the terminal too small for it): the program
// ends as after "Yes" to the exit question.
#pragma once

#include <exception>

namespace kit {

class ExitRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "exit requested"; }
};

}  // namespace kit
