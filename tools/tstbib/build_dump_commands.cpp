/*
 * Carries out the build, dump and list commands and holds helpers for reading a library, parsing a
 * number and quoting the program's log. Building compiles the sources in memory, scans the result
 * as the program would, and writes the file once that scan loads it. Dumping and listing go the
 * other way: the file is read whole, scanned into a Listing, and printed from it or from its split
 * entries. Results go to out and complaints to err, and the returned Clean or Errors tells the
 * caller how it went.
 */
#include <charconv>

#include "commands.h"
#include "source_input.h"
#include "decompiler.h"
#include "files.h"
#include "help.h"
#include "kit/cp866.h"
#include "library_entries.h"
#include "listing.h"
#include "source_reader.h"
#include "source_writer.h"

namespace tstbib {

// A failed read is reported here, so callers just return Errors on nullopt.
std::optional<Bytes> readLibraryFile(const std::string& path, std::ostream& err) {
  const auto text = readWholeFile(path);
  if (!text) {
    err << "tstbib: cannot read " << path << "\n";
    return std::nullopt;
  }
  return Bytes(text->begin(), text->end());
}

// Both bounds are inclusive, and nullopt stands for bad text as well as a number out of range. The
// caller words the message.
std::optional<int> numberArgument(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit and still succeeds, so the end
  // pointer is compared too: "12x" is refused, not read as 12.
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Nullopt means the library loads. Otherwise the result is a clause without a full stop, which
// buildCommand sets into its own sentence.
std::optional<std::string> refusedLibrary(const Bytes& library, const std::string& name) {
  if (library.empty()) return "the sources hold no test; the program does not load an empty library";
  const Listing listing = scanListing(library, name);
  if (listing.loaded) return std::nullopt;
  const auto lines = logLines(listing.log);
  return "the program would not load the library they build; its message: \"" +
         (lines.empty() ? std::string() : lines.back()) + "\"";
}

// Splits at CR LF; text after the last CR LF is dropped, and an empty log gives no lines, so
// callers check before taking back().
std::vector<std::string> logLines(const std::string& cp866Log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = cp866Log.find("\r\n", start);
    if (end == std::string::npos) break;
    std::string line = cp866Log.substr(start, end - start);
    // A lone CR returns to the line's start, so what follows the last one is kept: "10%\r20%"
    // becomes "20%".
    if (const std::size_t cr = line.rfind('\r'); cr != std::string::npos) line.erase(0, cr + 1);
    lines.push_back(kit::cp866::toUtf8(line));
    start = end + 2;
  }
  return lines;
}

int buildCommand(const Args& args, std::ostream&, std::ostream& err) {
  std::vector<std::string> sources;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A repeated -o overrides the earlier one. As the last argument it has no name to take and
    // falls to the next branch.
    if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
    else if (args[i] == "-o") {
      err << "tstbib build: -o needs the library's file name\n";
      return Errors;
    } else if (args[i].starts_with("-")) {
      err << "tstbib build: unknown option " << args[i] << "\n" << helpText("build");
      return Errors;
    } else sources.push_back(args[i]);
  }
  if (sources.empty() || output.empty()) {
    err << helpText("build");
    return Errors;
  }
  const auto c = compileSources(sources, err);
  if (!c) return Errors;
  // Checked before writing, so a refused build leaves a file already at the output path as it was.
  if (const auto refused = refusedLibrary(c->library, output)) {
    err << "tstbib build: " << *refused << ", so nothing is written\n";
    return Errors;
  }
  std::string why;
  if (!writeWholeFile(output, c->library, why)) {
    err << "tstbib: cannot write " << output << ": " << why << "\n";
    return Errors;
  }
  return Clean;
}

int dumpCommand(const Args& args, std::ostream& out, std::ostream& err) {
  std::string path;
  std::optional<int> test;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-t" && i + 1 < args.size()) {
      test = numberArgument(args[++i], 1, 100);
      if (!test) {
        err << "tstbib dump: -t takes a test number 1..100\n";
        return Errors;
      }
    } else if (args[i].starts_with("-") || !path.empty()) {
      err << helpText("dump");
      return Errors;
    } else path = args[i];
  }
  if (path.empty()) {
    err << helpText("dump");
    return Errors;
  }
  const auto file = readLibraryFile(path, err);
  if (!file) return Errors;
  const Listing listing = scanListing(*file, path);
  if (!test) {
    // Any bytes dump, but a library the program refuses is worth a word.
    if (!listing.loaded) {
      const auto lines = logLines(listing.log);
      err << "tstbib dump: " << path << ": the program does not load this library; its message: \""
          << (lines.empty() ? std::string() : lines.back()) << "\"\n";
    }
    out << dumpLibrary(*file);
    return Clean;
  }
  // The order matters: the table is looked at after loaded is known to hold.
  if (!listing.loaded || *test > listing.table->count) {
    err << "tstbib dump: " << path << " lists no test " << *test << "\n";
    return Errors;
  }
  // The split also yields entries the program does not list, so a test is found by its offset's
  // number and not by its place in the split.
  for (const RawEntry& e : splitLibrary(*file).entries) {
    if (listing.numberAt(e.offset) == *test) {
      out << dumpEntry(e, "test " + std::to_string(*test) + " of " + path);
      return Clean;
    }
  }
  return Errors;  // every listed entry is one of the split entries
}

int listCommand(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].starts_with("-")) {
    err << helpText("list");
    return Errors;
  }
  const auto file = readLibraryFile(args[0], err);
  if (!file) return Errors;
  const Listing listing = scanListing(*file, args[0]);
  const auto lines = logLines(listing.log);
  if (!listing.loaded) {
    err << "tstbib list: " << args[0] << ": the program does not load this library; its message: \""
        << (lines.empty() ? std::string() : lines.back()) << "\"\n";
    return Errors;
  }
  // One line per test, fields split by tabs: number, title (as a source
  // string, so no byte of it can split the line), body offset, stored length.
  for (int k = 0; k < listing.table->count; ++k) {
    const library::LibraryEntry& e = listing.table->entries[k];
    out << (k + 1) << "\t" << quoted(e.name) << "\t" << e.offset << "\t" << e.length << "\n";
  }
  // What the scan says beyond its announcement and its success line.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    err << "tstbib list: " << args[0] << ": the program's message: \"" << lines[i] << "\"\n";
  // The extra messages printed above do not change the exit status.
  return Clean;
}

}  // namespace tstbib
