#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace zelvar::io {

// InputFile is a file opened for reading its bytes as stored. A directory, which Linux lets
// open() succeed on, is refused at open time so that callers never mistake it for an empty file.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Open opens name for reading; the error names why it cannot be read (EISDIR for a directory,
  // EINVAL for a name holding a zero byte, which no file system name can).
  std::error_code Open(const std::string& name);

  // SizeHint is the file's size at open time when it is a regular file, else 0.
  std::size_t SizeHint() const { return size_hint_; }

  // Read fills up to n bytes, retrying short reads and interrupted calls; a count below n means
  // the end of the file was reached, unless error is set, in which case the read failed.
  std::size_t Read(void* buffer, std::size_t n, std::error_code& error);

  // Rewind goes back to the start of the file.
  std::error_code Rewind();

 private:
  int fd_ = -1;
  std::size_t size_hint_ = 0;
};

// ReadWholeFile reads a file into one buffer sized from the file. On failure it returns the empty
// string and sets error.
std::string ReadWholeFile(const std::string& name, std::error_code& error);

}  // namespace zelvar::io
