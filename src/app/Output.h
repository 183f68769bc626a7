#pragma once

// Where a batch run writes: standard output as text, or a file that appears only when the
// whole result has been written.

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

namespace batch {

// GuardStandardStreams keeps file descriptors 0 to 2 taken, so that a file opened later never
// becomes standard output by accident; it tells whether standard output was open.
bool GuardStandardStreams();

class Sink {
 public:
  virtual ~Sink() = default;
  // Name is how messages name the destination.
  virtual std::string Name() const = 0;
  // Write adds bytes; false once a write has failed (Error tells why).
  virtual bool Write(const char* data, std::size_t n) = 0;
  // Commit finishes the output: standard output gets its line end and is flushed, a file is
  // closed and put in place. False on failure.
  virtual bool Commit() = 0;
  // Stopped tells that nothing more will be taken (text output stops at a zero byte).
  virtual bool Stopped() const { return false; }
  const std::error_code& Error() const { return error_; }

 protected:
  std::error_code error_;
};

// StandardOutput writes text: the bytes up to the first zero byte, then a line end.
std::unique_ptr<Sink> StandardOutput(bool open);

// OutputFile writes exactly the bytes given to name. A regular file (or a new one) is written
// beside its final name and renamed over it on Commit, so a failed run leaves it as it was; a
// device or pipe is written in place. Open fails with the reason when the file cannot be made.
std::unique_ptr<Sink> OutputFile(const std::string& name, std::error_code& error);

// Writer buffers writes to one file descriptor.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) {}
  ~Writer();
  bool Write(const char* data, std::size_t n);
  bool Flush();
  const std::error_code& Error() const { return error_; }
  int Fd() const { return fd_; }

 private:
  bool WriteThrough(const char* data, std::size_t n);
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::error_code error_;
};

// StandardOutputWriter is the one buffered writer of file descriptor 1 (help texts and text
// results share it, so their order is kept).
Writer& StandardOutputWriter();

}  // namespace batch
