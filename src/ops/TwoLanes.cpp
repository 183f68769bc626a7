#include "ops/TwoLanes.h"

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <thread>

#include "ops/Bell.h"
#include "ops/Patience.h"

namespace zelvar::ops {

namespace {

// TurnOrder hands the sink from one lane to the other in the order of the pieces. A lane spins
// for its turn as its patience allows and then sleeps until the other lane passes it.
class TurnOrder {
 public:
  // WaitFor waits until it is piece's turn; false when the run ended first.
  bool WaitFor(std::uint64_t piece, Patience& patience) {
    std::uint64_t next = 0;
    auto over = [&] {
      next = next_.load(std::memory_order_acquire);
      return next == piece || next == kOver;
    };
    if (!over() && !patience.Spin(over)) passed_.SleepUntil(over);
    return next == piece;
  }

  // PassAfter gives the turn to the piece after piece; End ends the run for both lanes.
  void PassAfter(std::uint64_t piece) { Set(piece + 1); }
  void End() { Set(kOver); }

 private:
  static constexpr std::uint64_t kOver = ~std::uint64_t{0};

  void Set(std::uint64_t next) {
    next_.store(next, std::memory_order_release);
    passed_.Ring();
  }

  std::atomic<std::uint64_t> next_{0};
  Bell passed_;
};

// LanePiece is one piece of a lane between its read and its turn.
struct LanePiece {
  std::uint64_t at = 0;       // the piece's offset in the file
  std::size_t n = 0;          // the bytes read
  io::Failure failure;        // the read's
  std::exception_ptr thrown;  // what reading or preparing threw
};

// TwoLanes is one run of InTwoLanes. The lane on the caller's thread is lane 0; the one on the
// thread it starts is lane 1.
class TwoLanes {
 public:
  TwoLanes(io::InputFile& file, std::size_t size, const Progress& progress,
           const PreparePiece& prepare, const FinishPiece& finish)
      : file_(file), size_(size), progress_(progress), prepare_(prepare), finish_(finish) {}

  std::optional<Outcome> Run() {
    // Each lane's buffer is had first: without memory for both, one lane does the work.
    for (auto& buffer : buffers_) {
      buffer.reset(new (std::nothrow) char[size_]);
      if (!buffer) return std::nullopt;
    }
    std::thread other;
    try {
      other = std::thread([this] { RunLane(1); });
    } catch (const std::system_error&) {
      return std::nullopt;  // no second thread to be had
    }
    RunLane(0);
    other.join();
    if (thrown_) std::rethrow_exception(thrown_);
    // The last piece finished may be the other lane's: its progress is reported from here.
    if (outcome_.ok() && finished_ != reported_) Report();
    return outcome_;
  }

 private:
  // RunLane reads and prepares every other piece from lane on, finishing each in its turn, until
  // the file or the run ends.
  void RunLane(int lane) {
    Patience patience;
    for (std::uint64_t index = lane;; index += 2) {
      const LanePiece piece = ReadAndPrepare(lane, index, buffers_[lane].get());
      if (!turns_.WaitFor(index, patience)) return;
      FinishInTurn(lane, piece);
      if (Last(piece) || thrown_ || !outcome_.ok()) return turns_.End();
      turns_.PassAfter(index);
    }
  }

  // ReadAndPrepare reads piece index into buffer and prepares it; a failure is kept in the
  // piece, to be told in its turn.
  LanePiece ReadAndPrepare(int lane, std::uint64_t index, char* buffer) {
    LanePiece piece;
    piece.at = index * size_;
    try {
      piece.failure = file_.ReadAt(buffer, size_, piece.at, piece.n);
      if (!piece.failure) prepare_(lane, {buffer, piece.n}, piece.at, piece.n < size_);
    } catch (...) {
      piece.thrown = std::current_exception();
    }
    return piece;
  }

  // FinishInTurn, called in piece's turn, ends the run as the piece failed or the caller asked,
  // or finishes the piece; lane 0 reports the progress.
  void FinishInTurn(int lane, const LanePiece& piece) {
    try {
      if (piece.thrown) {
        thrown_ = piece.thrown;
      } else if (progress_.Cancelled()) {
        outcome_ = Outcome::Cancelled();
      } else if (piece.failure) {
        outcome_ = Outcome::Failed(piece.failure);
      } else if (io::Failure failure = finish_(lane)) {
        outcome_ = Outcome::Failed(std::move(failure));
      } else {
        finished_ = piece.at + piece.n;
        if (lane == 0) Report();
      }
    } catch (...) {
      thrown_ = std::current_exception();
    }
  }

  // Last tells whether piece is the last the run reads: the file's end or a failure.
  bool Last(const LanePiece& piece) const {
    return piece.failure || piece.thrown || piece.n < size_;
  }

  // Report reports the bytes finished; only the caller's thread calls it.
  void Report() {
    reported_ = finished_;
    if (progress_.report) progress_.report(finished_, file_.Size());
  }

  io::InputFile& file_;
  const std::size_t size_;
  const Progress& progress_;
  const PreparePiece& prepare_;
  const FinishPiece& finish_;
  TurnOrder turns_;
  std::unique_ptr<char[]> buffers_[2];  // each lane's
  // Set only by the lane whose turn it is, each turn ordered after the one before it.
  Outcome outcome_;
  std::exception_ptr thrown_;  // what prepare, finish or the progress threw
  std::uint64_t finished_ = 0;
  std::uint64_t reported_ = 0;  // the caller's thread's alone
};

}  // namespace

std::optional<Outcome> InTwoLanes(io::InputFile& file, std::size_t piece, const Progress& progress,
                                  const PreparePiece& prepare, const FinishPiece& finish) {
  return TwoLanes(file, piece, progress, prepare, finish).Run();
}

}  // namespace zelvar::ops
