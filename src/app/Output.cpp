/*
 * Carries a result to its destination: the caller writes pieces to a Sink, then calls Commit, and
 * a file sink destroyed before that removes its temporary file. Both sinks pass their bytes
 * through a Writer, which gathers small pieces and sends large ones straight to the descriptor.
 * Sink and writer each keep their first error and refuse later writes because of it.
 */
#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace batch {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::error_code LastError() {
  return {errno, std::generic_category()};
}

class TextSink : public Sink {
 public:
  explicit TextSink(bool open) {
    // GuardStandardStreams may have put /dev/null on descriptor 1, where writes would seem to
    // succeed, so a closed standard output is recorded as an error up front.
    if (!open) error_ = std::make_error_code(std::errc::bad_file_descriptor);
  }
  std::string Name() const override { return "standard output"; }
  bool Write(const char* data, std::size_t n) override {
    if (error_) return false;
    // Text past the zero byte is dropped yet reported as success, so the caller does not mistake
    // the end of the text for a failure.
    if (stopped_) return true;
    const void* zero = std::memchr(data, 0, n);
    if (zero != nullptr) {
      n = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
      stopped_ = true;
    }
    return Check(StandardOutputWriter().Write(data, n));
  }
  bool Commit() override {
    if (error_) return false;
    Writer& out = StandardOutputWriter();
    return Check(out.Write("\n", 1) && out.Flush());
  }
  bool Stopped() const override { return stopped_; }

 private:
  bool Check(bool ok) {
    if (!ok) error_ = StandardOutputWriter().Error();
    return ok;
  }
  bool stopped_ = false;
};

class FileSink : public Sink {
 public:
  // FileSink writes to fd; with a temp name, Commit renames temp over target.
  FileSink(std::string name, std::string target, std::string temp, int fd)
      : name_(std::move(name)), target_(std::move(target)), temp_(std::move(temp)), out_(fd) {}
  ~FileSink() override {
    if (!committed_) {
      ::close(out_.Fd());
      if (!temp_.empty()) ::unlink(temp_.c_str());
    }
  }
  std::string Name() const override { return name_; }
  bool Write(const char* data, std::size_t n) override {
    if (error_) return false;
    if (!out_.Write(data, n)) error_ = out_.Error();
    return !error_;
  }
  bool Commit() override {
    if (error_) return false;
    if (!out_.Flush()) {
      error_ = out_.Error();
      return false;
    }
    // Set before close, so that even if close fails the destructor does not close the same number
    // again; by then it may belong to another file.
    committed_ = true;
    if (::close(out_.Fd()) != 0) error_ = LastError();
    // The rename waits for flush and close to succeed, so a write error that only close reports
    // leaves the target untouched.
    if (!error_ && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
      error_ = LastError();
    }
    if (error_ && !temp_.empty()) ::unlink(temp_.c_str());
    return !error_;
  }

 private:
  std::string name_;
  std::string target_;
  std::string temp_;
  Writer out_;
  bool committed_ = false;
};

}  // namespace

bool GuardStandardStreams() {
  // Asked before the loop, which fills descriptor 1 and would make it look open.
  bool stdoutOpen = ::fcntl(1, F_GETFD) != -1;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      // open returns the lowest free number, so going upwards this is normally fd itself and needs
      // no dup2.
      int taken = ::open("/dev/null", O_RDWR);
      if (taken >= 0 && taken != fd) {
        ::dup2(taken, fd);
        ::close(taken);
      }
    }
  }
  return stdoutOpen;
}

std::unique_ptr<Sink> StandardOutput(bool open) {
  return std::make_unique<TextSink>(open);
}

std::unique_ptr<Sink> OutputFile(const std::string& name, std::error_code& error) {
  error.clear();
  // The system calls take C strings and would stop at the zero byte, naming a different file.
  if (name.find('\0') != std::string::npos) {
    error = std::make_error_code(std::errc::invalid_argument);
    return nullptr;
  }
  // The file that will be replaced: a link is followed to the file it names.
  std::string target = name;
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
    return std::make_unique<FileSink>(name, name, std::string(), fd);
  }
  if (exists) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
    // Replacing needs the right to write the file, as writing it in place would.
    if (::access(target.c_str(), W_OK) != 0) {
      error = LastError();
      return nullptr;
    }
  }
  std::string::size_type slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The same directory keeps the rename within one file system: out/a.txt gives
  // out/.a.txt.zelvar-XXXXXX, whose X's mkostemp fills in.
  std::string temp = dir + "." + base + ".zelvar-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return nullptr;
  }
  // A new file gets the usual rights (0666 less the umask); a replaced one keeps its own.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  return std::make_unique<FileSink>(name, target, temp, fd);
}

Writer::~Writer() = default;

bool Writer::WriteThrough(const char* data, std::size_t n) {
  while (n != 0) {
    ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      error_ = LastError();
      return false;
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool Writer::Write(const char* data, std::size_t n) {
  if (error_) return false;
  // With 65,000 bytes held, 1,000 more would pass 65,536, so the buffer is flushed first and the
  // new bytes are then buffered.
  if (used_ + n > kBufferSize) {
    if (!Flush()) return false;
    // Large pieces go straight out rather than through the buffer.
    if (n >= kBufferSize) return WriteThrough(data, n);
  }
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  std::memcpy(buffer_.get() + used_, data, n);
  used_ += n;
  return true;
}

bool Writer::Flush() {
  if (error_) return false;
  std::size_t n = used_;
  // Emptied even if the write fails: error_ then blocks further writes, so bytes already sent are
  // not repeated.
  used_ = 0;
  return WriteThrough(buffer_.get(), n);
}

Writer& StandardOutputWriter() {
  static Writer writer(1);
  return writer;
}

}  // namespace batch
