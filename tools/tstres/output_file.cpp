#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/descriptor_buffer.h"
#include "files/replace_file.h"

namespace tstres {

OutputError::OutputError(const std::string& file, int error)
    : std::runtime_error("cannot write " + file + ": " + std::strerror(error)), file_(file), error_(error) {}

void writeOutput(const std::optional<std::string>& file, std::ostream& out, const TextWriter& write) {
  if (!file || *file == "-") {
    write(out);
    out.flush();
    if (!out) throw std::runtime_error("cannot write the standard output");
    return;
  }
  // A pipe or a device is written where it is, at its reader's pace; a file
  // is replaced whole and flushed to the disk.
  const int error = files::tryReplaceFile(
      *file,
      [&write](int fd) {
        files::DescriptorBuffer buffer(fd);
        std::ostream stream(&buffer);
        write(stream);
        return buffer.flushAll();
      },
      files::InPlace::Never, files::Flush::ToTheDisk, files::PipeWait::ForTheReader);
  if (error != 0) throw OutputError(*file, error);
}

}  // namespace tstres
