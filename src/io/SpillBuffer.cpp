#include "io/SpillBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "io/Error.h"

namespace zelvar::io {

namespace {

// UnlinkedTempFile opens a file in the temporary folder that has no name.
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
  if (map_ != nullptr) ::munmap(map_, size_);
  if (fd_ >= 0) ::close(fd_);
}

std::error_code SpillBuffer::Append(const char* data, std::size_t n) {
  if (fd_ < 0 && memory_.size() + n <= limit_) {
    memory_.append(data, n);
    size_ += n;
    return {};
  }
  if (fd_ < 0) {
    fd_ = spill_ == Spill::MemoryFile ? ::memfd_create("zelvar-result", MFD_CLOEXEC)
                                      : UnlinkedTempFile();
    if (fd_ < 0) return LastError();
    if (std::error_code error = WriteAll(fd_, memory_.data(), memory_.size())) return error;
    std::string().swap(memory_);
  }
  if (std::error_code error = WriteAll(fd_, data, n)) return error;
  size_ += n;
  return {};
}

std::error_code SpillBuffer::Replay(
    const std::function<std::error_code(const char*, std::size_t)>& write) const {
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

std::string_view SpillBuffer::View(std::error_code& error) const {
  if (fd_ < 0 || size_ == 0) return memory_;
  if (map_ == nullptr) {
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) {
      error = LastError();
      return {};
    }
    map_ = map;
  }
  return {static_cast<const char*>(map_), static_cast<std::size_t>(size_)};
}

}  // namespace zelvar::io
