// The option toggles: each registered entry ties a flag of Settings to its
// menu item text and the two texts for its states.
#pragma once

#include <array>
#include <cstdint>

#include "config/settings.h"

namespace config {

constexpr int MaxToggles = 50;

struct ToggleEntry {
  Byte Settings::*flag = nullptr;
  Text Settings::*itemText = nullptr;
  Text onText;   // own copy of the text for state 1
  Text offText;  // own copy of the text for state 0
};

struct ToggleTable {
  std::array<ToggleEntry, MaxToggles> entries{};  // index k is entries[k - 1]
  std::uint8_t count = 0;
};

// Indexes of the five options in registration order (the dispatch uses them).
namespace toggle {
constexpr int ScreenOutput = 1, FileOutput = 2, AppendResults = 3;
constexpr int ClearBeforeQuestion = 4, RandomiseQuestions = 5;
}  // namespace toggle

// Appends an entry and sets the item text from the flag. Returns its index,
// or 0 (nothing registered) when the table is full.
int registerToggle(ToggleTable& table, Settings& settings, Byte Settings::*flag,
                   Text Settings::*itemText, const Text& onText, const Text& offText);
// Flips the flag and sets the item text to match; an unknown index does nothing.
void toggleOption(ToggleTable& table, Settings& settings, int index);
// Every entry empty, count 0. The own copies are values, so they go with the
// entry whether or not `release` asks for it.
void clearToggles(ToggleTable& table, bool release);
// The five flags to their defaults and their entries registered in order.
void setUpOptions(ToggleTable& table, Settings& settings);

}  // namespace config
