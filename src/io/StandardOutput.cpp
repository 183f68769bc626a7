#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "io/Error.h"
#include "io/Writer.h"

namespace zelvar::io {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}  // namespace

std::error_code Writer::WriteThrough(const char* data, std::size_t n) {
  while (n != 0) {
    ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return error_ = LastError();
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return {};
}

std::error_code Writer::Write(const char* data, std::size_t n) {
  if (error_) return error_;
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
  return WriteThrough(buffer_.get(), n);
}

Writer& StandardOutput() {
  static Writer writer(1);
  return writer;
}

bool GuardStandardStreams() {
  bool stdoutOpen = ::fcntl(1, F_GETFD) != -1;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      int taken = ::open("/dev/null", O_RDWR);
      if (taken >= 0 && taken != fd) {
        ::dup2(taken, fd);
        ::close(taken);
      }
    }
  }
  return stdoutOpen;
}

}  // namespace zelvar::io
