// An output stream buffer over a descriptor it does not own: what a writer of
// std::ostream text puts into a file the file layer opened. Bytes go out
// through writeAll; the first failure's errno is kept, since later stream
// operations may change errno.
#pragma once

#include <streambuf>
#include <string>

namespace files {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // Writes what is buffered; false (errno set to the first failure's) when
  // any write failed.
  bool flushAll();
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace files
