#include "library/test_load.h"

#include <algorithm>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "library/test_builder.h"
#include "library/test_image.h"
#include "library/work_buffer.h"

namespace library {
namespace {

using namespace kit::literals;

// The file is open only while the body is read. The offsets of the scan hold
// only in the version of the file it read: another file in its place, or the
// same one written since, would give another test's bytes under this title.
bool readImage(const LibraryTable& table, const LibraryEntry& entry, TestImage& image,
               kit::Console& log, const LibraryOpener& open) {
  const std::unique_ptr<LibraryReader> file = open(table.diskPath);
  if (!file) {
    log.writeLine("Ошибка при попытке открыть файл "_866 + table.libraryPath);
    return false;
  }
  if (file->identity() != table.scannedFile) {
    log.writeLine("Файл библиотеки изменён, загрузите библиотеку заново!"_866);
    return false;
  }
  switch (readTestBody(*file, entry, image)) {
    case BodyRead::Ok:
      return true;
    case BodyRead::TooLong:
      log.writeLine("Тест слишком велик: в нём более 65000 байт!"_866);
      return false;
    case BodyRead::PastEndOfFile:
      log.writeLine("Библиотека повреждена: тест прочитан не полностью!"_866);
      return false;
  }
  return false;
}

}  // namespace

std::unique_ptr<LibraryReader> openLibraryFile(const files::DiskPath& path) {
  return FileLibraryReader::open(path);
}

std::vector<kit::Text> testNameList(const LibraryTable& table) {
  const auto listed = std::span(table.entries).first(table.count);
  std::size_t width = MinNameWidth;
  for (const LibraryEntry& e : listed) width = std::max(width, e.name.size());
  std::vector<kit::Text> names;
  names.reserve(listed.size());
  for (const LibraryEntry& e : listed) {
    names.push_back(" " + kit::centre(e.name, static_cast<int>(width)) + " ");
  }
  return names;
}

bool loadTest(const LibraryTable& table, std::size_t number, TestStructure& test,
              kit::Console& log, const LibraryOpener& open) {
  if (number < 1 || number > table.count) return false;
  const LibraryEntry& entry = table.entries[number - 1];
  log.writeLine("Загружается тест \""_866 + entry.name + "\" ...");
  TestImage image;
  if (!readImage(table, entry, image, log, open)) return false;
  WorkBuffer work;
  buildTestStructure(image, work, test, log);
  return true;
}

}  // namespace library
