#include "config/config_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "config/config_format.h"
#include "config/replace_file.h"
#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "ui/full_name.h"

namespace config {

using namespace kit::literals;

namespace {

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
