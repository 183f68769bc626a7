#pragma once

// Buffered writing to one file descriptor.

#include <cstddef>
#include <memory>
#include <system_error>

namespace zelvar::io {

// Writer buffers writes to fd; large pieces go straight through. The first failure sticks. A
// standard stream that was closed when the process started fails every write with EBADF.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::error_code Write(const char* data, std::size_t n);
  std::error_code Flush();

 private:
  std::error_code WriteThrough(const char* data, std::size_t n);
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::error_code error_;
};

// StandardOutput is the one buffered writer of file descriptor 1 (help texts and results share
// it, so their order is kept).
Writer& StandardOutput();

}  // namespace zelvar::io
