/*
 * Converts configuration text to colour bytes and back. On a load, each line is split at its first
 * "=", the key picks a slot and the value is packed into that slot's byte. A rejected line is
 * logged and reading goes on, so the lines before and after it still count. A save walks the same
 * keyword and slot tables, so both directions agree on which keyword owns which slot.
 */
#include "config/config_format.h"

#include <algorithm>
#include <array>

#include "config/config_lines.h"
#include "kit/case866.h"
#include "kit/cp866.h"
#include "kit/strings.h"
#include "ui/case866.h"

namespace config {

using namespace kit::literals;

namespace {

// Counted from just after "=", before cleaning, so leading blanks use it up too.
constexpr std::size_t MaxValueLength = 20;
constexpr std::size_t MaxPieceLength = 3;
constexpr int PieceCount = 3;

Text errorLine(std::string_view what, std::string_view reason) {
  return "ERROR IN CONFIG.KW: " + Text(what) + Text(reason);
}

// The slot of a cleaned key, or 0 when it names none.
int slotOfKey(std::string_view key) {
  const Text upper = kit::upperCase866(key);
  for (std::size_t k = 0; k < ConfigKeywords.size(); ++k) {
    // The two arrays pair by index, not by slot number: "framemenu" is last among the keywords but
    // stands for slot 5.
    if (kit::upperCase866(ConfigKeywords[k]) == upper) return ConfigKeywordSlots[k];
  }
  return 0;
}

Text twoDigits(int n) { return kit::padLeftWith(kit::numberToText(n), ' ', 2); }

}  // namespace

Text cleanConfigText(std::string_view text) { return kit::singleBlanks(text.substr(0, text.find(';'))); }

bool convertColour(std::string_view value, Byte& slot, kit::Console& log) {
  // The added "/" closes the last piece, so all three are cut the same way.
  Text rest = Text(value) + "/";
  std::array<unsigned, PieceCount> parts{};
  for (unsigned& part : parts) {
    const auto slash = rest.find('/');
    const Text piece = rest.substr(0, std::min(slash, MaxPieceLength));
    if (!piece.empty()) {
      const auto n = kit::parseNumber(piece);
      if (!n) {
        // `rest` starts at the bad piece, so the message leaves out those already read.
        log.writeLine(errorLine(rest, " -- неверное число."_866));
        return false;
      }
      part = static_cast<unsigned>(*n) & 0xFFu;
    }
    // Past the last "/" nothing is left, and the missing pieces count as 0.
    rest.erase(0, slash == Text::npos ? rest.size() : slash + 1);
  }
  const auto [text, background, blink] = parts;
  // Built from wider numbers, then cut to a byte: "7/1/0" gives 7 + 16 = 23. A background of 8 or
  // more reaches the blink bit.
  slot = static_cast<Byte>((text + 16 * background + 128 * (blink > 1 ? 1 : blink)) & 0xFFu);
  return true;
}

bool readConfigLine(std::string_view line, Settings& settings, kit::Console& log) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return true;
  const int slot = slotOfKey(cleanConfigText(line.substr(0, equals)));
  if (slot != 0) {
    const Text value = cleanConfigText(line.substr(equals + 1, MaxValueLength));
    if (convertColour(value, colourOfSlot(settings, slot), log)) return true;
  }
  // A bad number falls through to here, so it logs two messages, while an unknown key logs one.
  log.writeLine(errorLine(line, " -- строка не распознана."_866));
  return false;
}

bool readConfigLines(std::FILE* file, const std::string& name, Settings& settings,
                     kit::Console& log) {
  ConfigLineReader reader(file, name);
  bool ok = true;
  while (const auto line = reader.next()) {
    if (!readConfigLine(*line, settings, log)) ok = false;
  }
  return ok;
}

Text configLine(std::string_view keyword, Byte colour) {
  const ui::ColourParts p = ui::splitColour(colour);
  return kit::upperCase866(keyword) + "=" + twoDigits(p.text) + "/" + twoDigits(p.background) +
         "/" + twoDigits(p.blink);
}

std::string configFileContents(const Settings& settings) {
  std::string out;
  for (std::size_t k = 0; k < ConfigKeywords.size(); ++k) {
    out += configLine(ConfigKeywords[k], colourOfSlot(settings, ConfigKeywordSlots[k]));
    out += "\r\n";
  }
  return out;
}

}  // namespace config
