#pragma once

// Input files of any kind (regular files, pipes, FIFOs, devices), read in large blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "io/Failure.h"
#include "io/Fd.h"

namespace zelvar::io {

// FileIdentity tells one state of a file from another: the file (its device and inode) and its
// size and its status change time (ctime), to the nanosecond.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t seconds = 0, nanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// InputFile is a file opened for reading its bytes as stored. A directory, which Linux lets
// open() succeed on, is refused at open time so that callers never mistake it for an empty file.
// Every failure is told of the name it was opened by.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Open opens name for reading; the failure says why it cannot be read (EISDIR for a directory,
  // EINVAL for a name holding a zero byte, which no file system name can). "/dev/stdin" and the
  // other names of open descriptors work as the kernel resolves them.
  Failure Open(const std::string& name);

  // Size is the file's size at open time when it is a regular file, else 0 (unknown).
  std::uint64_t Size() const { return size_; }

  // Identity is the file's identity at open time.
  const FileIdentity& Identity() const { return identity_; }

  // Regular tells whether the file is a regular file, which can be read at any offset.
  bool Regular() const { return regular_; }

  // Read fills up to n bytes, retrying short reads and interrupted calls, and sets got to the
  // bytes read: fewer than n only at the end of the file, unless the read failed, in which case
  // got is what was read before the failure.
  Failure Read(void* buffer, std::size_t n, std::size_t& got);

  // ReadAt is Read from offset at of a regular file, leaving the file's own offset alone; two
  // threads may read one file this way at once.
  Failure ReadAt(void* buffer, std::size_t n, std::uint64_t at, std::size_t& got);

  // EndAt makes a regular file, not yet read by Read, end at offset end for every read from now
  // on (and Size say so): what a file that grows meanwhile gains past it is not read.
  void EndAt(std::uint64_t end);

 private:
  // Failed is error told of the file's name; nothing when there is no error.
  Failure Failed(const std::error_code& error) const { return FileFailure(name_, error); }

  std::string name_;
  Fd fd_;
  std::uint64_t size_ = 0;
  FileIdentity identity_;
  bool regular_ = false;
  std::uint64_t end_ = UINT64_MAX;  // where reads stop
  std::uint64_t read_ = 0;          // the bytes Read gave
};

// IsReadableFile tells whether name names an existing file that is not a directory.
bool IsReadableFile(const std::string& name);

}  // namespace zelvar::io
