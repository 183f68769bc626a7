#pragma once

// Buffered writing to one file descriptor.

#include <cstddef>
#include <memory>
#include <system_error>

namespace zelvar::io {

// Writer buffers writes to fd; large pieces go straight through. The first failure sticks. A
// standard stream that was closed when the process started fails every write with EBADF. Into a
// pipe it writes a page at a time: each write then fills one of the pipe's buffers and returns,
// so that the reader empties the pipe while the writer goes on filling it, where a larger write
// fills the whole pipe and sleeps until it is emptied, the two taking turns (an encode into
// "| cat" on two cores took about 1.7 times as long so).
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
  std::size_t most_ = 0;  // the most bytes one write takes; 0: not known yet
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::error_code error_;
};

// StandardOutput is the one buffered writer of file descriptor 1 (help texts and results share
// it, so their order is kept).
Writer& StandardOutput();

}  // namespace zelvar::io
