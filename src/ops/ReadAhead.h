#pragma once

// A file read ahead on a thread of its own, for work that is slower than reading.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "io/InputFile.h"

namespace zelvar::ops {

// ReadAhead reads a file on a thread of its own into a ring of reused pieces, while the caller
// works on the pieces already read; each piece is read exactly as a single-threaded loop would,
// so the pieces, their sizes and a failing read come out alike.
class ReadAhead {
 public:
  // ReadAhead starts the reader, which hands each piece it reads to tap, when set, before the
  // caller gets it; std::system_error when no thread can be had.
  using Tap = std::function<void(const char* data, std::size_t n)>;
  ReadAhead(io::InputFile& file, std::size_t piece, Tap tap = nullptr);
  ~ReadAhead();

  // Next gives the next piece, which the caller may change in place until it asks for the next
  // one; the one given before goes back to the reader. A piece shorter than a piece's size is
  // the last, and failure tells a failed read. What the tap threw on the reader's thread is thrown
  // here, in its piece's place.
  std::span<char> Next(io::Failure& failure);

 private:
  // kRing is how many pieces the reader may have read ahead of the work, counting the one the
  // work holds. A thread that finds nothing to do sleeps until half the ring is ready for it, so
  // the two wake each other once per half ring rather than once per piece: on a virtual machine
  // a sleep and a wake cost tens of microseconds.
  static constexpr std::uint64_t kRing = 8;
  static constexpr std::uint64_t kHalf = kRing / 2;
  // kLastRead, in read_, says that the last piece is among those read; kStop, as released_,
  // tells the reader to stop.
  static constexpr std::uint64_t kLastRead = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kStop = ~std::uint64_t{0};

  // Slot is one read of the file: its bytes and the failure that ended it, if any, or what the tap
  // threw, which ends the reading too and is thrown again to the caller.
  struct Slot {
    std::unique_ptr<char[]> data;
    std::size_t n = 0;
    io::Failure failure;
    std::exception_ptr thrown;
  };

  static std::uint64_t Count(std::uint64_t read) { return read & ~kLastRead; }

  // ReadAll is the reader's thread: it reads every piece into the ring as room comes free.
  void ReadAll();
  // WaitForRoom waits until the reader may read piece next; false when it must stop instead.
  bool WaitForRoom(std::uint64_t next);
  // WaitForPieces waits, when no piece is ready, until half the ring is or the last one is.
  void WaitForPieces();

  io::InputFile& file_;
  const std::size_t piece_;
  const Tap tap_;
  Slot ring_[kRing];
  // Each side waits on the other's count, and wakes the other once a wait it may be in is over:
  // both are stored and then the other's count is loaded, in one order for both threads, so a
  // side that is about to wait is always seen.
  std::atomic<std::uint64_t> read_{0};      // pieces read, and kLastRead: the reader's
  std::atomic<std::uint64_t> released_{0};  // pieces given back, or kStop: the caller's
  std::uint64_t taken_ = 0;                 // pieces handed out: the caller's alone
  std::thread thread_;
};

}  // namespace zelvar::ops
