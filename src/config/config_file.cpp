#include "config/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "config/config_format.h"
#include "files/open_regular.h"
#include "files/replace_file.h"
#include "files/stdio_file.h"
#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "files/disk_path.h"
#include "files/full_name.h"

namespace config {

using namespace kit::literals;

namespace {

// The name as the file system spells it, a typed one matched to the one
// entry that differs only in case.
std::string configPath(const Settings& settings, const files::FileSystem& files) {
  const std::string disk = files::DiskPath::fromShown(settings.configFileName).bytes;
  if (disk.empty()) return disk;
  return files::matchTypedCase(files, files::fullPath(disk, files.currentDirectory()));
}

void replaceProgressLine(kit::Screen& screen, std::string_view text) {
  screen.deleteLine();
  screen.write("\r");
  screen.writeLine(text);
}

// The file to read; null when there is none. The open never waits: a pipe,
// a device or a socket is no configuration file (it is reported as
// missing). A directory exists too: reading it is the run-time error.
files::FilePtr openConfig(const std::string& path, const files::FileSystem& fileSystem) {
  if (path.empty() || !fileSystem.stat(path)) return nullptr;
  files::OpenedFile opened = files::openRegular(path, O_RDONLY);
  if (opened.notRegular && !opened.directory) return nullptr;
  if (!opened.ok()) kit::throwRunTimeError(opened.error, false, path);
  files::FilePtr file = files::streamOf(std::move(opened.fd), "rb");
  if (!file) kit::throwRunTimeError(errno, false, path);
  return file;
}

}  // namespace

bool loadConfig(Settings& settings, kit::Screen& screen, const files::FileSystem& files) {
  const Text& name = settings.configFileName;
  screen.write("Загружается файл конфигурации "_866 + name + " ...");
  const std::string path = configPath(settings, files);
  files::FilePtr file = openConfig(path, files);
  if (!file) {
    screen.write("\r\n");
    screen.writeLine("Файла кофигурации не обнаружено."_866);
    return true;
  }
  // Read a byte at a time, a file of gigabytes would hold the start for
  // many seconds; it is told by its size before any byte is read.
  struct stat st {};
  if (::fstat(::fileno(file.get()), &st) == 0 && st.st_size > MaxConfigFileBytes) {
    screen.write("\r\n");
    screen.writeLine("Файл конфигурации больше 64 Кбайт: он не прочитан."_866);
    return false;
  }
  const bool ok = readConfigLines(file.get(), path, settings, screen);
  file.reset();  // closed before the outcome line, as designed
  replaceProgressLine(screen, "Загружен файл кофигурации "_866 + name);
  return ok;
}

void saveConfig(const Settings& settings, kit::Screen& screen, const files::FileSystem& files) {
  const Text& name = settings.configFileName;
  screen.write("Конфигурация сохраняется в файле "_866 + name + " ...");
  files::replaceFile(configPath(settings, files), configFileContents(settings));
  replaceProgressLine(screen, "Конфигурация сохранена в файле "_866 + name);
}

bool configFileHolds(const Settings& settings, const files::FileSystem& files) {
  const std::string path = configPath(settings, files);
  if (path.empty()) return false;
  const files::OpenedFile opened = files::openRegular(path, O_RDONLY);
  if (!opened.ok()) return false;
  const std::string wanted = configFileContents(settings);
  std::string held;
  char chunk[512];
  for (;;) {
    const ssize_t n = ::read(opened.fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    held.append(chunk, static_cast<std::size_t>(n));
    if (held.size() > wanted.size()) return false;
  }
  return held == wanted;
}

bool isWriteRefusal(int runTimeError) {
  return runTimeError == kit::dosErrorFromErrno(EACCES, true) ||
         runTimeError == kit::dosErrorFromErrno(EROFS, true);
}

}  // namespace config
