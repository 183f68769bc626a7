#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvar::io {

namespace {
std::error_code LastError() {
  return {errno, std::generic_category()};
}
}  // namespace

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
  size_hint_ = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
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

std::error_code InputFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) return LastError();
  return {};
}

std::string ReadWholeFile(const std::string& name, std::error_code& error) {
  InputFile file;
  error = file.Open(name);
  if (error) return {};
  // One buffer sized from the file, plus one byte so that the end is seen without a second
  // allocation; a file that grows or reports no size (a pipe) is read on in doubling steps.
  std::string data;
  std::size_t capacity = file.SizeHint() + 1;
  std::size_t used = 0;
  for (;;) {
    data.resize(capacity);
    std::size_t got = file.Read(data.data() + used, capacity - used, error);
    used += got;
    if (error) return {};
    if (used < capacity) break;
    capacity = capacity < 65536 ? 65536 : capacity * 2;
  }
  data.resize(used);
  return data;
}

}  // namespace zelvar::io
