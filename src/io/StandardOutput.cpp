/*
 * Gathers small writes in a 64 KiB buffer and passes them to WriteAll when the next piece would
 * not fit or on Flush; the first error stays and stops later writes.
 */
#include <unistd.h>

#include <cstring>

#include "io/Descriptors.h"
#include "io/Error.h"
#include "io/WriteAll.h"
#include "io/Writer.h"

namespace zelvar::io {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

std::error_code WriteAll(int fd, const char* data, std::size_t n, off_t at) {
  while (n != 0) {
    // pwrite leaves the descriptor's own offset alone, so at is advanced by hand after each short
    // write.
    ssize_t put = at < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, at);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += put;
    n -= static_cast<std::size_t>(put);
    if (at >= 0) at += put;
  }
  return {};
}

std::error_code Writer::WriteThrough(const char* data, std::size_t n) {
  if (IsClosedStream(fd_)) return error_ = std::make_error_code(std::errc::bad_file_descriptor);
  return error_ = WriteAll(fd_, data, n);
}

std::error_code Writer::Write(const char* data, std::size_t n) {
  if (error_) return error_;
  // With 60000 bytes held, 6000 more would pass 65536: the 60000 go out first, keeping the order,
  // then the 6000 are buffered.
  if (used_ + n > kBufferSize) {
    if (Flush()) return error_;
    if (n >= kBufferSize) return WriteThrough(data, n);
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::memcpy(buffer_.get() + used_, data, n);
  used_ += n;
  return {};
}

std::error_code Writer::Flush() {
  if (error_) return error_;
  std::size_t n = used_;
  used_ = 0;
  return n == 0 ? std::error_code() : WriteThrough(buffer_.get(), n);
}

Writer& StandardOutput() {
  // Writer has no destructor that flushes, so the last bytes need a Flush before exit.
  static Writer writer(1);
  return writer;
}

}  // namespace zelvar::io
