#include "testing/results_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/directory_lock.h"
#include "files/disk_path.h"
#include "files/file_exists.h"
#include "files/full_name.h"
#include "files/open_regular.h"
#include "files/replace_file.h"
#include "files/temporary_files.h"
#include "files/whole_append.h"
#include "kit/cp866.h"
#include "kit/rounding.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"
#include "testing/backup.h"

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

// The result as one block, an empty line first. Each line added shows its
// progress figure; the block then reaches the file in one write.
std::string resultBlock(const ResultsFileJob& job) {
  std::string block = LineEnd;
  if (!job.nameLine.empty()) block += job.nameLine + LineEnd;
  const auto n = static_cast<std::uint32_t>(job.lines.size());
  for (std::uint32_t i = 1; i <= n; ++i) {
    block += job.lines[i - 1] + LineEnd;
    job.log.write(kit::numberToText(kit::percent(i, n)) + "%\r");
  }
  return block;
}

[[noreturn]] void fail(int error, const std::string& path) { kit::throwRunTimeError(error, true, path); }

// Append form: the opening test opens the file for appending, creating it
// when it is missing, and the result goes through that same descriptor. A
// file that may be read but not written (another user's, in a shared
// directory) is then the log line, not a failed reopen; a failure after
// the open stays the run-time error. The open never waits, and only a
// regular file is taken.
bool appendResults(const ResultsFileJob& job, const std::string& path) {
  const files::OpenedFile file = files::openRegular(path, O_WRONLY | O_APPEND | O_CREAT);
  if (!file.ok()) return false;
  const int error = files::appendWhole(file.fd.get(), path, resultBlock(job), job.write);
  if (error != 0) fail(error, path);
  return true;
}

void reportBackup(const ResultsFileJob& job) {
  job.log.writeLine("Файл "_866 + job.fileName + " найден!"_866);
  job.log.write("Формируется резервная копия..."_866);
  kit::Text copy = job.fileName;
  const bool made = MakeBackup(copy, job.write);
  job.log.write("\r");
  job.log.writeLine(made ? "Сформирована резервная копия   "_866
                         : "Невозможно сформировать резервную копию!"_866);
}

// The whole overwrite form: the header, then the result.
std::string overwriteContents(const ResultsFileJob& job) {
  return job.bannerLine + LineEnd + LineEnd + dateLine(job.startDate) + LineEnd + resultBlock(job);
}

// A read-only directory takes no new file: a writable results file there
// is rewritten where it is, as the design's plain rewrite would.
bool rewriteInPlace(const ResultsFileJob& job, const std::string& target) {
  files::OpenedFile file = files::openRegular(target, O_WRONLY | O_TRUNC);
  if (!file.ok()) return false;
  if (!job.write(file.fd.get(), overwriteContents(job)) || !file.fd.close()) fail(errno, target);
  return true;
}

// Overwrite form: after the backup, the new file is written beside the old
// one and renamed over it, so a kill or a failed write leaves the old file
// whole. What the design's "create anew" could not do is the log line: a
// file that may not be written, or that is not a regular file, and a new
// file the directory refuses.
bool overwriteResults(const ResultsFileJob& job, const std::string& path) {
  if (files::fileExists(files::DiskPath{path})) reportBackup(job);
  const std::string target = files::linkTarget(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;
  if (exists && !files::directoryWritable(target)) return rewriteInPlace(job, target);
  files::Replacement file(target);
  if (!file.ok()) return false;
  if (!job.write(file.fd(), overwriteContents(job))) fail(errno, path);
  // Not flushed to the disk, as the design's file was not: the rename alone
  // keeps it whole against a kill.
  if (const int error = file.commit(files::replacementMode(target), files::Flush::No); error != 0)
    fail(error, path);
  return true;
}

}  // namespace

void WriteResultsFile(const ResultsFileJob& job) {
  job.log.writeLine("Результаты выводятся в текстовый файл..."_866);
  if (refusedName(job.fileName)) {
    job.log.writeLine("Неверное имя файла!"_866);
    return;
  }
  const std::string path = files::DiskPath::fromShown(job.fileName).bytes;
  // Held to the end: the file is whole before another copy writes to it.
  files::DirectoryLock::Pause pause;
  if (job.pause) pause = [&job](std::chrono::milliseconds ms) { job.pause(static_cast<int>(ms.count())); };
  const files::DirectoryLock lock(path, files::DirectoryLock::Patience, pause);
  // What a copy killed while writing left goes first, in either form: the
  // torn end of an append, the new files of an overwrite and of a backup.
  files::repairTornAppends(path);
  files::removeStaleTemporaries(path, "");
  files::removeStaleTemporaries(files::DiskPath::fromShown(BackupName(job.fileName)).bytes, "");
  if (!(job.append ? appendResults(job, path) : overwriteResults(job, path))) {
    job.log.writeLine("Невозможно открыть файл!"_866);
    return;
  }
  job.log.writeLine("Результаты успешно выведены в файл "_866 + job.fileName);
}

}  // namespace testrun
