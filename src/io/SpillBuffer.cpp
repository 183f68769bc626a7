#include "io/SpillBuffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "io/Error.h"

namespace zelvar::io {

namespace {

// UnlinkedTempFile opens a file in the temporary folder that has no name, so that nothing is
// left behind whatever ends the process.
int UnlinkedTempFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = folder + "/.zelvar-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

std::error_code WriteAll(int fd, const char* data, std::size_t n) {
  while (n != 0) {
    ssize_t put = ::write(fd, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return {};
}

}  // namespace

SpillBuffer::~SpillBuffer() {
  if (fd_ >= 0) ::close(fd_);
}

std::error_code SpillBuffer::Append(const char* data, std::size_t n) {
  if (fd_ < 0 && memory_.size() + n <= limit_) {
    memory_.append(data, n);
    return {};
  }
  if (fd_ < 0) {
    fd_ = UnlinkedTempFile();
    if (fd_ < 0) return LastError();
    if (std::error_code error = WriteAll(fd_, memory_.data(), memory_.size())) return error;
    std::string().swap(memory_);
  }
  return WriteAll(fd_, data, n);
}

std::error_code SpillBuffer::Replay(
    const std::function<std::error_code(const char*, std::size_t)>& write) {
  if (fd_ < 0) return memory_.empty() ? std::error_code() : write(memory_.data(), memory_.size());
  constexpr std::size_t kPiece = 1 << 20;
  std::unique_ptr<char[]> piece(new char[kPiece]);
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd_, piece.get(), kPiece, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (got == 0) return {};
    if (std::error_code error = write(piece.get(), static_cast<std::size_t>(got))) return error;
    at += got;
  }
}

}  // namespace zelvar::io
