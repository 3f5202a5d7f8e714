/*
 * Reads and parses the given sources one by one, gathers them in argument order and compiles them
 * together into one library. A failure at a step ends the work with a message and no result.
 */
#include "source_input.h"

#include <algorithm>

#include "files.h"
#include "source_reader.h"

namespace tstbib {

bool isLibraryName(std::string name) {
  // Taking the character as unsigned char keeps bytes above 127 from reaching tolower as negative
  // values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".bib");
}

std::optional<CompiledSources> compileSources(const std::vector<std::string>& paths, std::ostream& err) {
  CompiledSources out;
  for (const std::string& path : paths) {
    const auto text = readWholeFile(path);
    if (!text) {
      err << "tstbib: cannot read " << path << "\n";
      return std::nullopt;
    }
    ReadResult r = readSource(*text, path);
    if (r.error) {
      err << r.error->describe() << "\n";
      return std::nullopt;
    }
    out.files.push_back(std::move(*r.file));
  }
  CompileResult c = compileLibrary(out.files);
  if (c.error) {
    err << c.error->describe() << "\n";
    return std::nullopt;
  }
  out.library = std::move(c.library);
  return out;
}

}  // namespace tstbib
