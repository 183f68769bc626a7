#include "io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "io/Error.h"

namespace zelvar::io {

namespace {

// TempBeside makes a temporary file beside target and gives its descriptor, or -1 with errno.
int TempBeside(const std::string& target, std::string& temp) {
  std::string::size_type slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  temp = dir + "." + base + ".zelvar-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) temp.clear();
  return fd;
}

}  // namespace

OutputFile::OutputFile(int fd, std::string target, std::string temp, bool inPlace)
    : out_(fd), target_(std::move(target)), temp_(std::move(temp)), inPlace_(inPlace) {}

OutputFile::~OutputFile() {
  if (done_) return;
  ::close(out_.Fd());
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& name, std::error_code& error) {
  error.clear();
  if (name.find('\0') != std::string::npos) {
    error = std::make_error_code(std::errc::invalid_argument);
    return nullptr;
  }
  struct stat st;
  bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return nullptr;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, pipe or socket is written as it is: there is nothing to replace.
    int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      error = LastError();
      return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(fd, name, {}, false));
  }
  // The file that will be replaced: a link is followed to the file it names.
  std::string target = name;
  if (exists) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
    // Replacing needs the right to write the file, as writing it in place would.
    if (::access(target.c_str(), W_OK) != 0) {
      error = LastError();
      return nullptr;
    }
  }
  std::string temp;
  int fd = TempBeside(target, temp);
  if (fd < 0) {
    error = LastError();
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      // No temporary file can be made beside a file the user may write: it is written in
      // place, and cut to its new length once everything is written.
      fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) {
        error.clear();
        return std::unique_ptr<OutputFile>(new OutputFile(fd, target, {}, true));
      }
      error = LastError();
    }
    return nullptr;
  }
  // A new file gets the usual rights (0666 less the umask); a replaced one keeps its own.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  return std::unique_ptr<OutputFile>(new OutputFile(fd, target, temp, false));
}

std::error_code OutputFile::Write(const char* data, std::size_t n) {
  written_ += n;
  return out_.Write(data, n);
}

std::error_code OutputFile::Commit() {
  std::error_code error = out_.Flush();
  if (!error && inPlace_ && ::ftruncate(out_.Fd(), static_cast<off_t>(written_)) != 0) {
    error = LastError();
  }
  done_ = true;
  if (::close(out_.Fd()) != 0 && !error) error = LastError();
  if (!error && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = LastError();
  }
  if (error && !temp_.empty()) ::unlink(temp_.c_str());
  return error;
}

}  // namespace zelvar::io
