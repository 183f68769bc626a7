#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/Descriptors.h"
#include "io/Error.h"

namespace zelvar::io {

Failure InputFile::Open(const std::string& name) {
  name_ = name;
  if (name.find('\0') != std::string::npos)
    return Failed(std::make_error_code(std::errc::invalid_argument));
  Fd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return Failed(LastError());
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return Failed(LastError());
  // A closed standard stream's stand-in reads as the closed stream would.
  if (S_ISDIR(st.st_mode)) return Failed(std::make_error_code(std::errc::is_a_directory));
  if (IsClosedStreamFile(st)) return Failed(std::make_error_code(std::errc::bad_file_descriptor));
  fd_ = std::move(fd);
  regular_ = S_ISREG(st.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The change time, which the kernel sets on every write and no program can set back, unlike
  // the modification time (touch -r).
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::uint64_t>(st.st_size), st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  if (regular_) ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return {};
}

namespace {

// Fill fills up to n bytes with read, a read() or a pread() at the bytes' offset, retrying short
// reads and interrupted calls; done is the bytes read, those before a failure among them.
template <class ReadOnce>
std::error_code Fill(char* out, std::size_t n, std::size_t& done, ReadOnce read) {
  done = 0;
  while (done < n) {
    // Linux moves at most about 2 GiB in one read(); larger requests just loop.
    ssize_t got = read(out + done, n - done, done);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      return LastError();
    }
  }
  return {};
}

// Within is the most of n bytes from offset at that lie before end.
std::size_t Within(std::size_t n, std::uint64_t at, std::uint64_t end) {
  return at >= end ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, end - at));
}

}  // namespace

Failure InputFile::Read(void* buffer, std::size_t n, std::size_t& got) {
  n = Within(n, read_, end_);
  const std::error_code error =
      Fill(static_cast<char*>(buffer), n, got,
           [&](char* to, std::size_t most, std::size_t) { return ::read(fd_.Get(), to, most); });
  read_ += got;
  return Failed(error);
}

void InputFile::EndAt(std::uint64_t end) {
  end_ = end;
  size_ = end;
}

Failure InputFile::ReadAt(void* buffer, std::size_t n, std::uint64_t at, std::size_t& got) {
  n = Within(n, at, end_);
  return Failed(
      Fill(static_cast<char*>(buffer), n, got, [&](char* to, std::size_t most, std::size_t done) {
        return ::pread(fd_.Get(), to, most, static_cast<off_t>(at + done));
      }));
}

bool IsReadableFile(const std::string& name) {
  struct stat st;
  return name.find('\0') == std::string::npos && ::stat(name.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

}  // namespace zelvar::io
