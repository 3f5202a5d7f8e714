// A backend for tests: scripted keys and mouse presses, a virtual clock, a
// record of beeps, tones and presents, and the screen as UTF-8 text.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kit/backend.h"
#include "kit/services.h"

namespace kit::headless {

// Thrown when the program waits for input and the script has run out, so a
// test gets control back wherever the program stands.
class ScriptExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "input script exhausted"; }
};

class VirtualClock : public Clock {
 public:
  std::uint64_t nowMs() override { return nowMs_; }
  LocalTime localTime() override;
  void advance(std::uint64_t ms) { nowMs_ += ms; }
  void setLocalTime(const LocalTime& t) { base_ = t; baseMs_ = nowMs_; }

 private:
  std::uint64_t nowMs_ = 0;
  LocalTime base_{2026, 12, 22, 10, 0, 0, 0};
  std::uint64_t baseMs_ = 0;
};

class TestMemory : public Memory {
 public:
  std::size_t largestBlock() override { return largest; }
  std::size_t totalFree() override { return free; }
  std::size_t largest = 512 * 1024;
  std::size_t free = 600 * 1024;
};

class RecordingSound : public Sound {
 public:
  void tone(unsigned hz) override { tones.push_back(hz); }
  void silence() override { ++silences; }
  std::vector<unsigned> tones;
  int silences = 0;
};

// Key names: Esc Enter Backspace Tab Up Down Left Right Home End PgUp PgDn
// Ins Del CtrlLeft CtrlRight CtrlHome CtrlEnd F1..F12, Alt+letter as AltX,
// AltEsc, CtrlC, CtrlEnter, ShiftTab, Space. Returns 0 for an unknown name.
KeyWord keyByName(std::string_view name);
// The key words the terminal's decoder delivers for characters typed in
// UTF-8: ASCII with its US-layout scan code, the upper half of code page 866
// (Cyrillic) as its byte with scan code 0.
std::vector<KeyWord> keysForText(std::string_view utf8);

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(VirtualClock& clock) : clock_(clock) {}

  // --- script ---------------------------------------------------------------
  HeadlessBackend& key(KeyWord k);
  // Space-separated key names, e.g. "Down Down Enter" (throws on unknown).
  HeadlessBackend& keys(std::string_view names);
  // Characters typed, in UTF-8.
  HeadlessBackend& type(std::string_view utf8);
  HeadlessBackend& click(int x, int y, Byte button = 0xEF);
  // Advances the virtual clock by ms when the script reaches this point.
  HeadlessBackend& pause(std::uint64_t ms);
  bool scriptEmpty() const { return script_.empty(); }
  std::size_t scriptLeft() const { return script_.size(); }

  // --- observation ------------------------------------------------------------
  // What was last presented (the screen the user sees).
  const CellBuffer& shown() const { return shown_; }
  const CursorState& shownCursor() const { return cursor_; }
  std::string row(int y) const;                 // UTF-8 glyphs of row y (1-based)
  std::string text(int x, int y, int n) const;  // UTF-8 glyphs of n cells
  Byte attr(int x, int y) const;
  Byte ch(int x, int y) const;
  std::string dump() const;  // all rows, for failure messages
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }
  // Millisecond times of the presents, for pacing tests.
  const std::vector<std::uint64_t>& presentTimes() const { return presentTimes_; }
  // Forgets them, so a long test measures the program's memory, not the record's.
  void clearPresentTimes() { presentTimes_.clear(); presentTimes_.shrink_to_fit(); }

  // --- Backend -------------------------------------------------------------------
  void present(const CellBuffer& cells, const CursorState& cursor) override;
  std::optional<InputEvent> waitInput(int timeoutMs) override;
  bool inputPending() override;
  void beep() override { ++beeps_; }
  void sleepMs(int ms) override { clock_.advance(ms > 0 ? ms : 0); }
  bool behind() override { return lagging || inputPending(); }
  bool hasMouse() const override { return mouse; }

  bool mouse = true;
  // Off: each key of the script is typed when the program waits for it.
  // On: the keys up to the script's next pause are typed already (typeahead).
  bool typedAhead = false;
  // A display that has not yet shown the last frame (a slow link).
  bool lagging = false;

 private:
  struct Pause {
    std::uint64_t ms;
  };
  using Step = std::variant<InputEvent, Pause>;
  void runPauses();

  VirtualClock& clock_;
  std::deque<Step> script_;
  CellBuffer shown_{};
  CursorState cursor_{};
  int presents_ = 0;
  int beeps_ = 0;
  std::vector<std::uint64_t> presentTimes_;
};

}  // namespace kit::headless
