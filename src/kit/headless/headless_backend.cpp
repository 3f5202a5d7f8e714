/*
 * Plays a scripted session to the kit and keeps what it shows, without a real terminal or real
 * waiting. The script calls append input events and pauses to one queue, and waitInput takes them
 * off in order. Pauses, timeouts and sleeps move the shared virtual clock. present copies the
 * cells and cursor, and the reading methods work on that copy, so a drawing can be observed only
 * once it has been presented.
 */
#include "kit/headless/headless_backend.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "kit/cp866.h"
#include "kit/us_layout.h"

namespace kit::headless {
namespace {

struct NamedKey {
  std::string_view name;
  KeyWord key;
};

// F11 and F12 are listed because their codes do not follow on from F10; keyByName computes F1 to
// F10 and Alt+letter.
constexpr std::array<NamedKey, 25> NamedKeys{{
    {"Esc", key::Esc},           {"Enter", key::Enter},       {"Backspace", key::Backspace},
    {"Tab", key::Tab},           {"Up", key::Up},             {"Down", key::Down},
    {"Left", key::Left},         {"Right", key::Right},       {"Home", key::Home},
    {"End", key::End},           {"PgUp", key::PgUp},         {"PgDn", key::PgDn},
    {"Ins", key::Ins},           {"Del", key::Del},           {"CtrlLeft", key::CtrlLeft},
    {"CtrlRight", key::CtrlRight}, {"CtrlHome", key::CtrlHome}, {"CtrlEnd", key::CtrlEnd},
    {"AltEsc", key::AltEsc},     {"CtrlC", key::CtrlC},       {"Space", makeKey(0x39, ' ')},
    {"ShiftTab", makeKey(0x0F, 0)}, {"F11", makeKey(0x85, 0)}, {"F12", makeKey(0x86, 0)},
    {"CtrlEnter", makeKey(0x1C, 10)},
}};

}  // namespace

LocalTime VirtualClock::localTime() {
  LocalTime t = base_;
  // Time of day is the base plus the milliseconds since it was set: 10:00:00 plus 90500 ms gives
  // 10:01:30 and 50 hundredths.
  const std::uint64_t elapsed = nowMs_ - baseMs_;
  std::uint64_t total = static_cast<std::uint64_t>(t.hour) * 3600000 + t.minute * 60000ULL +
                        t.second * 1000ULL + t.hundredths * 10ULL + elapsed;
  // Wraps at midnight, so 23:59:59 plus 2 s reads 0:00:01; the remaining fields keep their base
  // values.
  total %= 24ULL * 3600000;
  t.hour = static_cast<int>(total / 3600000);
  t.minute = static_cast<int>(total / 60000 % 60);
  t.second = static_cast<int>(total / 1000 % 60);
  t.hundredths = static_cast<int>(total / 10 % 100);
  return t;
}

KeyWord keyByName(std::string_view name) {
  for (const auto& nk : NamedKeys) {
    if (nk.name == name) return nk.key;
  }
  if (name.size() == 4 && name.substr(0, 3) == "Alt") {
    const char c = name[3];
    if (c >= 'A' && c <= 'Z') return makeKey(usLayoutScan(static_cast<Byte>(c)), 0);
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    // The scan codes run on from F1, so F10 is 0x3B + 9 = 0x44. F0 or F13 falls through to 0.
    if (n >= 1 && n <= 10) return makeKey(static_cast<Byte>(scan::F1 + n - 1), 0);
  }
  return 0;
}

std::vector<KeyWord> keysForText(std::string_view utf8) {
  std::vector<KeyWord> out;
  for (char c : cp866::fromUtf8(utf8)) {
    const auto b = static_cast<Byte>(c);
    // The upper half (Cyrillic) has no scan code, as from the terminal.
    out.push_back(b < 0x80 ? asciiKey(b) : makeKey(0, b));
  }
  return out;
}

HeadlessBackend& HeadlessBackend::key(KeyWord k) {
  script_.emplace_back(InputEvent{k, false, 0, 0});
  return *this;
}

HeadlessBackend& HeadlessBackend::keys(std::string_view names) {
  std::size_t i = 0;
  while (i < names.size()) {
    while (i < names.size() && names[i] == ' ') ++i;
    std::size_t j = i;
    while (j < names.size() && names[j] != ' ') ++j;
    if (j > i) {
      const auto name = names.substr(i, j - i);
      const KeyWord k = keyByName(name);
      // No named key has the word 0, so it can stand for "unknown". Names before the bad one are
      // already queued when this throws.
      if (k == 0) throw std::invalid_argument("unknown key name: " + std::string(name));
      key(k);
    }
    i = j;
  }
  return *this;
}

HeadlessBackend& HeadlessBackend::type(std::string_view utf8) {
  for (KeyWord k : keysForText(utf8)) key(k);
  return *this;
}

HeadlessBackend& HeadlessBackend::click(int x, int y, Byte button) {
  // A press carries its button as the scan code, with character 0.
  script_.emplace_back(InputEvent{makeKey(button, 0), true, x, y});
  return *this;
}

HeadlessBackend& HeadlessBackend::pause(std::uint64_t ms) {
  script_.emplace_back(Pause{ms});
  return *this;
}

void HeadlessBackend::runPauses() {
  // Runs adjacent pauses together and stops at the next input event, so the clock shows the moment
  // that event is typed.
  while (!script_.empty() && std::holds_alternative<Pause>(script_.front())) {
    clock_.advance(std::get<Pause>(script_.front()).ms);
    script_.pop_front();
  }
}

void HeadlessBackend::present(const CellBuffer& cells, const CursorState& cursor) {
  shown_ = cells;
  cursor_ = cursor;
  ++presents_;
  presentTimes_.push_back(clock_.nowMs());
}

std::optional<InputEvent> HeadlessBackend::waitInput(int timeoutMs) {
  runPauses();
  if (script_.empty()) {
    // A negative timeout means wait without end, which an empty script could never satisfy.
    if (timeoutMs < 0) throw ScriptExhausted();
    // The whole timeout passes at once, so loops that wait for a deadline on this clock finish.
    clock_.advance(static_cast<std::uint64_t>(timeoutMs));
    return std::nullopt;
  }
  InputEvent e = std::get<InputEvent>(script_.front());
  script_.pop_front();
  // With the mouse off a press is dropped, and the wait goes on to the next step, running any
  // pauses before it.
  if (e.mouse && !mouse) return waitInput(timeoutMs);
  return e;
}

bool HeadlessBackend::inputPending() {
  // A pause at the front hides the keys behind it: they are not typed yet.
  return typedAhead && !script_.empty() && std::holds_alternative<InputEvent>(script_.front());
}

std::string HeadlessBackend::text(int x, int y, int n) const {
  std::string out;
  for (int i = 0; i < n && x + i <= ScreenWidth; ++i) {
    cp866::appendUtf8(out, cp866::glyph(ch(x + i, y)));
  }
  return out;
}

std::string HeadlessBackend::row(int y) const { return text(1, y, ScreenWidth); }

Byte HeadlessBackend::attr(int x, int y) const {
  if (!FullScreen.contains(x, y)) return 0;
  // Coordinates are 1-based and cells lie row by row, so (3, 2) is index ScreenWidth + 2.
  return shown_[(y - 1) * ScreenWidth + (x - 1)].attr;
}

Byte HeadlessBackend::ch(int x, int y) const {
  if (!FullScreen.contains(x, y)) return ' ';
  return shown_[(y - 1) * ScreenWidth + (x - 1)].ch;
}

std::string HeadlessBackend::dump() const {
  std::string out;
  for (int y = 1; y <= ScreenHeight; ++y) {
    out += row(y);
    out += '\n';
  }
  return out;
}

}  // namespace kit::headless
