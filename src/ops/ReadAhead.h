#pragma once

// A file read ahead on a thread of its own, for work that is slower than reading.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "io/InputFile.h"

namespace zelvar::ops {

// ReadAhead reads a file on a thread of its own into a ring of reused pieces, while the caller
// works on the pieces already read; each piece is read exactly as a single-threaded loop would,
// so the pieces, their sizes and a failing read come out alike.
class ReadAhead {
 public:
  // ReadAhead starts the reader; std::system_error when no thread can be had.
  ReadAhead(io::InputFile& file, std::size_t piece);
  ~ReadAhead();

  // Next gives the next piece, which the caller may change in place until it asks for the next
  // one; the one given before goes back to the reader. A piece shorter than a piece's size is
  // the last, and error tells a failed read.
  std::span<char> Next(std::error_code& error);

 private:
  // kRing is how many pieces the reader may have read ahead of the work, counting the one the
  // work holds. A thread that finds nothing to do sleeps until half the ring is ready for it, so
  // the two wake each other once per half ring rather than once per piece: on a virtual machine
  // a sleep and a wake cost tens of microseconds.
  static constexpr std::uint64_t kRing = 8;
  static constexpr std::uint64_t kHalf = kRing / 2;

  // Slot is one read of the file: its bytes and the error that ended it, if any.
  struct Slot {
    std::unique_ptr<char[]> data;
    std::size_t n = 0;
    std::error_code error;
  };

  void ReadAll();

  io::InputFile& file_;
  const std::size_t piece_;
  Slot ring_[kRing];
  std::mutex mutex_;
  std::condition_variable filled_, freed_;
  std::uint64_t read_ = 0, taken_ = 0, released_ = 0;  // pieces read, handed out, given back
  bool last_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace zelvar::ops
