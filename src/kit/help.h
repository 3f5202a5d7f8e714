// F1 wherever keys are read: the program names the place that reads them
// (Help::Place, for a scope) and says what F1 shows there (setShow); F1 is
// then taken by the help and never reaches the place, so where F1 meant
// nothing nothing else changes. The kit knows no place of its own.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kit/keyboard.h"

namespace kit {

class Help {
 public:
  using Show = std::function<void(std::string_view place)>;

  explicit Help(Keyboard& keyboard);  // becomes the keyboard's key filter
  Help(const Help&) = delete;
  Help& operator=(const Help&) = delete;

  void setShow(Show show) { show_ = std::move(show); }

  // The place keys are read in for the scope's life: the innermost wins,
  // but a general place (a list any caller may use) leaves a caller's own.
  class Place {
   public:
    Place(Help& help, std::string_view name, bool general = false) : help_(help) {
      help_.places_.push_back(general && !help_.places_.empty() ? help_.places_.back() : name);
    }
    ~Place() { help_.places_.pop_back(); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

   private:
    Help& help_;
  };

 private:
  bool take(const InputEvent& e);

  Show show_;
  std::vector<std::string_view> places_;
  bool showing_ = false;  // the key that closes the help is its own
};

}  // namespace kit
