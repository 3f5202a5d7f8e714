#include "library/library_scan.h"

#include <limits>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"

namespace library {
namespace {

using namespace kit::literals;

constexpr kit::Byte TitleRecord = 9;
constexpr kit::Byte LastListedCode = 100;
constexpr int DiskReadError = 100;

kit::Text withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return kit::Text(text);
}

void writeReadError(kit::Console& log) { log.writeLine("Произошла ошибка чтения диска!"_866); }

// The 16-bit little-endian body length. A file ending inside it (a stray
// byte) is reported like a failed read; a real read fault is not tested.
std::optional<std::uint16_t> readLengthField(LibraryReader& file, std::string_view name,
                                             kit::Console& log) {
  std::uint16_t value = 0;
  for (int shift : {0, 8}) {
    const ByteRead r = file.readByte();
    if (r.status == ReadStatus::Error) throw kit::RunTimeError(DiskReadError, std::string(name));
    if (r.status == ReadStatus::EndOfFile) {
      writeReadError(log);
      return std::nullopt;
    }
    value = static_cast<std::uint16_t>(value | (r.byte << shift));
  }
  return value;
}

// Title record: length n, then n characters of which the first 50 are kept.
std::optional<kit::Text> readTitle(LibraryReader& file, kit::Console& log) {
  const auto n = readLibraryByte(file, log);
  if (!n) return std::nullopt;
  kit::Text name;
  for (int i = 0; i < *n; ++i) {
    const auto c = readLibraryByte(file, log);
    if (!c) return std::nullopt;
    if (name.size() < MaxEntryNameLength) name.push_back(static_cast<char>(*c));
  }
  return name;
}

struct ScannedEntry {
  LibraryEntry entry;
  bool listed = true;
};

// Reads the framing of one entry and leaves the file at the next one.
std::optional<ScannedEntry> scanEntry(LibraryReader& file, std::string_view name,
                                      kit::Console& log) {
  const auto length = readLengthField(file, name, log);
  if (!length) return std::nullopt;
  const std::int64_t bodyStart = file.position();
  ScannedEntry s;
  s.entry.name = "название отсутствует"_866;
  s.entry.offset = static_cast<std::int32_t>(bodyStart);
  s.entry.length = *length;
  // An empty body has no first byte: what follows belongs to the next entry.
  if (*length > 0) {
    const auto first = readLibraryByte(file, log);
    if (!first) return std::nullopt;
    s.listed = *first <= LastListedCode;
    if (*first == TitleRecord) {
      auto title = readTitle(file, log);
      if (!title) return std::nullopt;
      s.entry.name = std::move(*title);
    }
  }
  file.seek(bodyStart + s.entry.length);
  return s;
}

}  // namespace

kit::Text withLibraryExtension(std::string_view name) {
  kit::Text result(name);
  if (result.find('.') == kit::Text::npos) result += ".bib";
  return result;
}

std::optional<kit::Text> bareLibraryName(std::string_view fullName) {
  const std::size_t slash = fullName.rfind('/');
  if (slash != std::string_view::npos) fullName.remove_prefix(slash + 1);
  kit::Text bare = withoutTrailingBlanks(fullName);
  if (bare.size() > MaxLibraryFileNameLength) return std::nullopt;
  return bare;
}

std::optional<kit::Byte> readLibraryByte(LibraryReader& file, kit::Console& log) {
  const ByteRead r = file.readByte();
  if (r.ok()) return r.byte;
  writeReadError(log);
  return std::nullopt;
}

bool scanLibrary(LibraryReader& file, std::string_view fullName, LibraryTable& table,
                 kit::Console& log) {
  const std::int64_t size = file.size();
  if (size < MinLibrarySize) {
    log.writeLine("Неверный размер файла "_866 + kit::Text(fullName));
    return false;
  }
  log.writeLine("Сканируется библиотека тестов ..."_866);
  clearLibraryTable(table);
  for (;;) {
    const bool full = table.count == MaxLibraryEntries;
    if (!full) log.write(kit::numberToText(table.count + 1) + "\r");
    auto scanned = scanEntry(file, fullName, log);
    if (!scanned) return false;
    if (scanned->listed) {
      if (full) {
        log.writeLine("В библиотеке более 100 тестов, загружены первые 100"_866);
        break;
      }
      table.entries[table.count++] = std::move(scanned->entry);
    }
    // Offsets are 32-bit: a library beyond 2 GiB ends there.
    const std::int64_t next = file.position();
    if (next >= size || next > std::numeric_limits<std::int32_t>::max() - 2) break;
  }
  table.libraryPath = withoutTrailingBlanks(fullName);
  table.loaded = true;
  log.writeLine("Файл "_866 + table.libraryPath + " успешно загружен в систему"_866);
  return true;
}

}  // namespace library
