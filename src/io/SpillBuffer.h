#pragma once

// Bytes held whole: in memory while they are few, past that in an unnamed file, so that holding a
// large result costs no heap memory and nothing is left behind whatever ends the process.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

#include "io/Fd.h"

namespace zelvar::io {

class SpillBuffer {
 public:
  // SpillBuffer keeps up to memoryLimit bytes in memory before it spills to a file without a name
  // in the temporary folder: $TMPDIR, or /var/tmp or /tmp where it is unset, missing, full or past
  // the file-size limit; a memory file where none of them can take the bytes, and memory itself
  // where no file can.
  explicit SpillBuffer(std::size_t memoryLimit = std::size_t{4} << 20) : limit_(memoryLimit) {}
  SpillBuffer(const SpillBuffer&) = delete;
  SpillBuffer& operator=(const SpillBuffer&) = delete;

  // Append holds n more bytes. Its failures read "cannot hold the result back: REASON" and
  // compare equal to the reason's errno value.
  std::error_code Append(const char* data, std::size_t n);

  std::uint64_t Size() const { return size_; }
  // Spilled tells whether the bytes went to the file.
  bool Spilled() const { return file_.Valid(); }

  // Replay hands every held byte, in order and in pieces, to write; it stops at write's first
  // error and returns it.
  std::error_code Replay(
      const std::function<std::error_code(const char*, std::size_t)>& write) const;

 private:
  std::error_code Hold(const char* data, std::size_t n);
  // SpillTo moves the held bytes to the next place that takes them, from place on.
  std::error_code SpillTo(std::size_t place);
  // InMemory adds n bytes to those held in memory; false when there is no memory for them.
  bool InMemory(const char* data, std::size_t n);
  // ToMemory moves the held bytes back to memory, for good, and adds n more, where no file
  // takes them for want of room; else it gives full, the reason no file took them.
  std::error_code ToMemory(const char* data, std::size_t n, const std::error_code& full);

  std::size_t limit_;
  std::string memory_;
  Fd file_;                // the spill file, once there is one
  std::size_t place_ = 0;  // which of the places it is in
  bool inMemory_ = false;  // no file took the bytes: memory holds them, whatever their size
  std::uint64_t size_ = 0;
};

}  // namespace zelvar::io
