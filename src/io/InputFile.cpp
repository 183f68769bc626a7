#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/Error.h"

namespace zelvar::io {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::error_code InputFile::Open(const std::string& name) {
  if (name.find('\0') != std::string::npos)
    return std::make_error_code(std::errc::invalid_argument);
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    std::error_code error = LastError();
    ::close(fd);
    return error;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::make_error_code(std::errc::is_a_directory);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  if (S_ISREG(st.st_mode)) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return {};
}

std::size_t InputFile::Read(void* buffer, std::size_t n, std::error_code& error) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    // Linux moves at most about 2 GiB in one read(); larger requests just loop.
    ssize_t got = ::read(fd_, out + done, n - done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      error = LastError();
      break;
    }
  }
  return done;
}

bool IsReadableFile(const std::string& name) {
  struct stat st;
  return name.find('\0') == std::string::npos && ::stat(name.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

}  // namespace zelvar::io
