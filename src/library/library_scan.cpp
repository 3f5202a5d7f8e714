#include "library/library_scan.h"

#include <limits>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "kit/strings.h"
#include "library/library_cursor.h"
#include "library/scan_progress.h"

namespace library {
namespace {

using namespace kit::literals;

constexpr kit::Byte TitleRecord = 9;
constexpr kit::Byte LastListedCode = 100;
constexpr int DiskReadError = 100;

[[gnu::noinline]] void writeReadError(kit::Console& log) {
  log.writeLine("Произошла ошибка чтения диска!"_866);
}

// One byte of the library; on failure writes "Произошла ошибка чтения диска!"
// and yields nothing, and the caller abandons the scan. Kept inline in the
// scan's loop: most entries are read from the window without a call.
[[gnu::always_inline]] inline std::optional<kit::Byte> readLibraryByte(LibraryCursor& file,
                                                                       kit::Console& log) {
  const ByteRead r = file.readByte();
  if (r.ok()) [[likely]] return r.byte;
  writeReadError(log);
  return std::nullopt;
}

// The 16-bit little-endian body length. A file ending inside it (a stray
// byte) is reported like a failed read; a real read fault is not tested.
std::optional<std::uint16_t> readLengthField(LibraryCursor& file, std::string_view name,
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
std::optional<kit::Text> readTitle(LibraryCursor& file, kit::Console& log) {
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

// The framing of one entry. The name is made only for a listed entry: most
// entries of a long library may be ones passed over.
struct ScannedEntry {
  std::int64_t offset = 0;
  std::uint16_t length = 0;
  bool listed = true;
  std::optional<kit::Text> title;
};

// Reads the framing of one entry and leaves the file at the next one.
std::optional<ScannedEntry> scanEntry(LibraryCursor& file, std::string_view name,
                                      kit::Console& log) {
  const auto length = readLengthField(file, name, log);
  if (!length) return std::nullopt;
  ScannedEntry s;
  s.offset = file.position();
  s.length = *length;
  // An empty body has no first byte: what follows belongs to the next entry.
  if (s.length > 0) {
    const auto first = readLibraryByte(file, log);
    if (!first) return std::nullopt;
    s.listed = *first <= LastListedCode;
    if (*first == TitleRecord) {
      s.title = readTitle(file, log);
      if (!s.title) return std::nullopt;
    }
  }
  file.seek(s.offset + s.length);
  return s;
}

LibraryEntry listedEntry(ScannedEntry&& s) {
  return {s.title ? std::move(*s.title) : "название отсутствует"_866,
          static_cast<std::int32_t>(s.offset), s.length};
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
  kit::Text bare = kit::trimRight(fullName);
  if (bare.size() > MaxLibraryFileNameLength) return std::nullopt;
  return bare;
}


bool scanLibrary(LibraryReader& reader, std::string_view fullName, LibraryTable& table,
                 kit::Console& log) {
  const std::int64_t size = reader.size();
  if (size < MinLibrarySize) {
    log.writeLine("Неверный размер файла "_866 + kit::Text(fullName));
    return false;
  }
  log.writeLine("Сканируется библиотека тестов ..."_866);
  clearLibraryTable(table);
  // Taken before the first read: a change during the scan is then seen at the load.
  const std::optional<FileIdentity> version = reader.identity();
  LibraryCursor file(reader);
  ScanProgress progress(log, size);
  for (;;) {
    const bool full = table.count == MaxLibraryEntries;
    // Once full the counter stays at 100; the share still moves.
    progress.show(full ? table.count : table.count + 1, file.position());
    auto scanned = scanEntry(file, fullName, log);
    if (!scanned) return false;
    if (scanned->listed) {
      if (full) {
        log.writeLine("В библиотеке более 100 тестов, загружены первые 100"_866);
        break;
      }
      table.entries[table.count++] = listedEntry(std::move(*scanned));
    }
    // Offsets are 32-bit: a library beyond 2 GiB ends there.
    const std::int64_t next = file.position();
    if (next >= size || next > std::numeric_limits<std::int32_t>::max() - 2) break;
  }
  table.libraryPath = kit::trimRight(fullName);
  table.scannedFile = version;
  table.loaded = true;
  log.writeLine("Файл "_866 + table.libraryPath + " успешно загружен в систему"_866);
  return true;
}

}  // namespace library
