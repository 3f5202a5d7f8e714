#include "config/config_file.h"

#include <cerrno>
#include <memory>

#include "config/config_lines.h"
#include "config/replace_file.h"
#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"
#include "ui/case866.h"
#include "ui/full_name.h"

namespace config {

using namespace kit::literals;

namespace {

constexpr std::size_t MaxValueLength = 20;
constexpr std::size_t MaxPieceLength = 3;
constexpr int PieceCount = 3;

Text errorLine(std::string_view what, std::string_view reason) {
  return "ERROR IN CONFIG.KW: " + Text(what) + Text(reason);
}

// The slot of a cleaned key, or 0 when it names none.
int slotOfKey(std::string_view key) {
  const Text upper = ui::upperCase866(key);
  for (std::size_t k = 0; k < ConfigKeywords.size(); ++k) {
    if (ui::upperCase866(ConfigKeywords[k]) == upper) return ConfigKeywordSlots[k];
  }
  return 0;
}

// False when the line was rejected; lines without a key are not.
bool handleLine(const Text& line, Settings& settings, kit::Console& log) {
  const auto equals = line.find('=');
  if (equals == Text::npos || equals == 0) return true;
  const int slot = slotOfKey(cleanConfigText(std::string_view(line).substr(0, equals)));
  if (slot != 0) {
    const Text value =
        cleanConfigText(std::string_view(line).substr(equals + 1, MaxValueLength));
    if (convertColour(value, colourOfSlot(settings, slot), log)) return true;
  }
  log.writeLine(errorLine(line, " -- строка не распознана."_866));
  return false;
}

Text twoDigits(int n) { return kit::padLeftWith(kit::numberToText(n), ' ', 2); }

// The name as the file system spells it, a typed one matched to the one
// entry that differs only in case.
std::string configPath(const Settings& settings, const ui::FileSystem& files) {
  const std::string disk = ui::diskName(settings.configFileName);
  if (disk.empty()) return disk;
  return ui::matchTypedCase(files, ui::fullPath(disk, files.currentDirectory()));
}

void replaceProgressLine(kit::Screen& screen, std::string_view text) {
  screen.deleteLine();
  screen.write("\r");
  screen.writeLine(text);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Text cleanConfigText(std::string_view text) {
  const Text trimmed = kit::trim(text.substr(0, text.find(';')));
  Text out;
  for (const char c : trimmed) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

bool convertColour(std::string_view value, Byte& slot, kit::Console& log) {
  Text rest = Text(value) + "/";
  std::array<unsigned, PieceCount> parts{};
  for (unsigned& part : parts) {
    const auto slash = rest.find('/');
    const Text piece = rest.substr(0, std::min(slash, MaxPieceLength));
    if (!piece.empty()) {
      const auto n = kit::parseNumber(piece);
      if (!n) {
        log.writeLine(errorLine(rest, " -- неверное число."_866));
        return false;
      }
      part = static_cast<unsigned>(*n) & 0xFFu;
    }
    rest.erase(0, slash == Text::npos ? 0 : slash + 1);
  }
  const auto [text, background, blink] = parts;
  slot = static_cast<Byte>((text + 16 * background + 128 * (blink > 1 ? 1 : blink)) & 0xFFu);
  return true;
}

Text configLine(std::string_view keyword, Byte colour) {
  const ui::ColourParts p = ui::splitColour(colour);
  return ui::upperCase866(keyword) + "=" + twoDigits(p.text) + "/" + twoDigits(p.background) +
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

bool readConfigLines(std::FILE* file, const std::string& name, Settings& settings,
                     kit::Console& log) {
  ConfigLineReader reader(file, name);
  bool ok = true;
  while (const auto line = reader.next()) {
    if (!handleLine(*line, settings, log)) ok = false;
  }
  return ok;
}

bool loadConfig(Settings& settings, kit::Screen& screen, const ui::FileSystem& files) {
  const Text& name = settings.configFileName;
  screen.write("Загружается файл конфигурации "_866 + name + " ...");
  const std::string path = configPath(settings, files);
  // A directory exists too: opening it is then the run-time error.
  if (path.empty() || !files.stat(path)) {
    screen.write("\r\n");
    screen.writeLine("Файла кофигурации не обнаружено."_866);
    return true;
  }
  bool ok = true;
  {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) kit::throwRunTimeError(errno, false, path);
    ok = readConfigLines(file.get(), path, settings, screen);
  }
  replaceProgressLine(screen, "Загружен файл кофигурации "_866 + name);
  return ok;
}

void saveConfig(const Settings& settings, kit::Screen& screen, const ui::FileSystem& files) {
  const Text& name = settings.configFileName;
  screen.write("Конфигурация сохраняется в файле "_866 + name + " ...");
  replaceFile(configPath(settings, files), configFileContents(settings));
  replaceProgressLine(screen, "Конфигурация сохранена в файле "_866 + name);
}

}  // namespace config
