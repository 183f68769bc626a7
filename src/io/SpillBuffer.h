#pragma once

// Bytes held back until they may go out: in memory while they are few, past that in an unlinked
// temporary file, so that holding a large result costs no memory.

#include <cstddef>
#include <functional>
#include <string>
#include <system_error>

namespace zelvar::io {

class SpillBuffer {
 public:
  // SpillBuffer keeps up to memoryLimit bytes in memory before it spills to a file.
  explicit SpillBuffer(std::size_t memoryLimit = std::size_t{4} << 20) : limit_(memoryLimit) {}
  ~SpillBuffer();
  SpillBuffer(const SpillBuffer&) = delete;
  SpillBuffer& operator=(const SpillBuffer&) = delete;

  std::error_code Append(const char* data, std::size_t n);
  // Replay hands every held byte, in order and in pieces, to write; it stops at write's first
  // error and returns it.
  std::error_code Replay(const std::function<std::error_code(const char*, std::size_t)>& write);

 private:
  std::size_t limit_;
  std::string memory_;
  int fd_ = -1;  // the spill file, once there is one
};

}  // namespace zelvar::io
