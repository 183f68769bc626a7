#pragma once

// Where an output file's name leads: the file it finally names, found one component at a time
// so that symbolic links are followed however long the path they make, or the open descriptor
// the name stands for.

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace zelvar::io {

// Fd is an owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept;
  ~Fd();
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

struct Target {
  enum class Kind {
    Descriptor,  // an open descriptor of this process, by one of its names (/dev/stdout...)
    Absent,      // nothing yet: the file is created
    Regular,     // a regular file
    Special,     // a device, FIFO or socket
  };
  Kind kind = Kind::Absent;
  int descriptor = -1;  // for Descriptor: the descriptor's number
  Fd folder;            // otherwise: the folder the file is or will be in
  std::string base;     // and its name there
  struct stat st {};    // for Regular and Special: the file's status; for Descriptor, its own
};

// FindTarget finds where output to name goes, or fails with the reason: a folder (EISDIR), a
// missing folder on the way (ENOENT), a loop of links (ELOOP), a closed descriptor (EBADF).
std::error_code FindTarget(const std::string& name, Target& target);

// DescriptorOfName is the descriptor that /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N stand for, or -1 for any other name.
int DescriptorOfName(const std::string& name);

}  // namespace zelvar::io
