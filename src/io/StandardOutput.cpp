/*
 * Small pieces gather in a 64 KiB buffer that Flush hands to WriteThrough, while large ones go
 * there directly once the buffer is emptied, which keeps the order. WriteThrough cuts the bytes to
 * what the descriptor takes best and passes each cut to WriteAll. An error is kept in the Writer
 * and ends all later calls.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
    ssize_t put = at < 0 ? ::write(fd, data, n) : ::pwrite(fd, data, n, at);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += put;
    n -= static_cast<std::size_t>(put);
    // pwrite leaves the descriptor's own offset alone, so the position advances here.
    if (at >= 0) at += put;
  }
  return {};
}

// MostInOneWrite is the most bytes one write to fd should take: a page for a pipe, else all.
std::size_t MostInOneWrite(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return SIZE_MAX;
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::error_code Writer::WriteThrough(const char* data, std::size_t n) {
  if (IsClosedStream(fd_)) return error_ = std::make_error_code(std::errc::bad_file_descriptor);
  // What a short run writes, less than the buffer holds, goes in one write without asking.
  if (most_ == 0 && n >= kBufferSize) most_ = MostInOneWrite(fd_);
  const std::size_t most = most_ == 0 ? SIZE_MAX : most_;
  // With most at SIZE_MAX the first step already reaches n, so one pass writes everything.
  for (std::size_t at = 0; at < n; at += most) {
    if ((error_ = WriteAll(fd_, data + at, std::min(most, n - at)))) return error_;
  }
  return {};
}

std::error_code Writer::Write(const char* data, std::size_t n) {
  if (error_) return error_;
  // With 60000 bytes used, 10000 more would make 70000, past 65536: the buffer is flushed and the
  // piece then starts it afresh.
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
  // Destroying a Writer doesn't flush it, so callers must call Flush before the process exits.
  static Writer writer(1);
  return writer;
}

}  // namespace zelvar::io
