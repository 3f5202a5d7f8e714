#include "testing/results_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "kit/cp866.h"
#include "kit/rounding.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"
#include "testing/backup.h"
#include "testing/results_lock.h"
#include "testing/stdio_file.h"
#include "ui/file_exists.h"
#include "ui/full_name.h"

namespace testrun {
namespace {

using namespace kit::literals;

const kit::Text LineEnd = "\r\n";

// The device names are looked for exactly as stored: "CON" is let through.
bool refusedName(const kit::Text& name) {
  for (const char* device : {"con", "aux", "prn"}) {
    if (name.find(device) != kit::Text::npos) return true;
  }
  return false;
}

kit::Text dateLine(const kit::LocalTime& d) {
  return "Дата: "_866 + kit::numberToText(d.day) + "." + kit::numberToText(d.month) + "." +
         kit::numberToText(d.year);
}

// A directory opens for reading here, where DOS refused to open it.
bool isDirectory(std::FILE* f) {
  struct stat st {};
  return ::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

// Append form: the file is opened for reading first, or created when it
// is not there; only that open decides whether the file can be written.
FilePtr openForAppend(const kit::Text& name, const std::string& path) {
  FilePtr probe = openFile(path, ui::fileExists(name) ? "rb" : "wb");
  if (!probe || isDirectory(probe.get())) return nullptr;
  probe.reset();
  FilePtr file = openFile(path, "ab");
  if (!file) kit::throwRunTimeError(errno, true, path);
  return file;
}

// The size of a regular file; nothing for a device or a pipe, which has no
// earlier contents to keep.
std::optional<off_t> sizeOf(std::FILE* f) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_size;
}

void cutBack(const std::string& path, off_t size) {
  // Best effort: the run-time error being reported is the one that matters.
  [[maybe_unused]] const int ignored = ::truncate(path.c_str(), size);
}

void reportBackup(const ResultsFileJob& job) {
  job.log.writeLine("Файл "_866 + job.fileName + " найден!"_866);
  job.log.write("Формируется резервная копия..."_866);
  kit::Text copy = job.fileName;
  const bool made = MakeBackup(copy);
  job.log.write("\r");
  job.log.writeLine(made ? "Сформирована резервная копия   "_866
                         : "Невозможно сформировать резервную копию!"_866);
}

FilePtr openForOverwrite(const ResultsFileJob& job, const std::string& path) {
  if (ui::fileExists(job.fileName)) reportBackup(job);
  FilePtr file = openFile(path, "wb");
  if (!file) return nullptr;
  writeAll(file.get(), job.bannerLine + LineEnd + LineEnd + dateLine(job.startDate) + LineEnd, path);
  return file;
}

void writeLines(const ResultsFileJob& job, std::FILE* file, const std::string& path) {
  writeAll(file, LineEnd, path);
  const auto n = static_cast<std::uint32_t>(job.lines.size());
  for (std::uint32_t i = 1; i <= n; ++i) {
    writeAll(file, job.lines[i - 1] + LineEnd, path);
    job.log.write(kit::numberToText(kit::percent(i, n)) + "%\r");
  }
}

}  // namespace

void WriteResultsFile(const ResultsFileJob& job) {
  job.log.writeLine("Результаты выводятся в текстовый файл..."_866);
  if (refusedName(job.fileName)) {
    job.log.writeLine("Неверное имя файла!"_866);
    return;
  }
  const std::string path = ui::diskName(job.fileName);
  // Held to the end: the file is whole before another copy writes to it.
  ResultsLock::Pause pause;
  if (job.pause) pause = [&job](std::chrono::milliseconds ms) { job.pause(static_cast<int>(ms.count())); };
  const ResultsLock lock(path, ResultsLock::Patience, pause);
  FilePtr file = job.append ? openForAppend(job.fileName, path) : openForOverwrite(job, path);
  if (!file) {
    job.log.writeLine("Невозможно открыть файл!"_866);
    return;
  }
  // An append that fails part-way is cut back, so the file keeps exactly
  // its earlier contents; the overwrite form's old contents are in the backup.
  const std::optional<off_t> before = job.append ? sizeOf(file.get()) : std::nullopt;
  try {
    writeLines(job, file.get(), path);
    closeChecked(std::move(file), path);
  } catch (const kit::RunTimeError&) {
    file.reset();
    if (before) cutBack(path, *before);
    throw;
  }
  job.log.writeLine("Результаты успешно выведены в файл "_866 + job.fileName);
}

}  // namespace testrun
