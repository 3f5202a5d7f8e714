// A file that replaces FILE only once it is written whole: the text goes to
// a temporary file beside it, renamed over FILE by commit(). Left uncommitted
// (an error on the way), the temporary file is removed and FILE is as before.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace tstres {

class OutputFile {
 public:
  // Throws std::runtime_error when the temporary file cannot be made.
  explicit OutputFile(const std::filesystem::path& target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return stream_; }
  // Throws std::runtime_error when the text cannot be written out.
  void commit();

 private:
  std::filesystem::path target_, temporary_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace tstres
