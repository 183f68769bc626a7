#include "ops/TwoLanes.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace zelvar::ops {

namespace {

// Turns hands the sink from one lane to the other in the order of the pieces. Both lanes do the
// same work, so one that comes early mostly waits only for the other's write to end, and spinning
// a moment costs less than a sleep and a wake on a virtual machine. When the sink is slow (a pipe
// to a slower reader) the waits are long and spinning only takes the core from the reader, so a
// lane spins as long as spinning was enough the last time, and less each time it was not.
class Turns {
 public:
  static constexpr std::uint64_t kOver = ~std::uint64_t{0};

  // Wait waits until piece may write, spinning up to spins times first and adjusting spins to
  // how the wait went; false when the run is over first.
  bool Wait(std::uint64_t piece, int& spins) {
    for (int spin = 0; spin < spins; ++spin) {
      if (const std::uint64_t next = next_.load(std::memory_order_acquire); Ends(next, piece)) {
        spins = kMostSpins;
        return next == piece;
      }
      Relax();
    }
    spins = std::max(spins / 2, kFewestSpins);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return Ends(next_.load(std::memory_order_acquire), piece); });
    return next_.load(std::memory_order_acquire) == piece;
  }

  static constexpr int kMostSpins = 1 << 10, kFewestSpins = 1 << 4;

  // Pass gives the sink to the piece after piece; End ends the run for both lanes.
  void Pass(std::uint64_t piece) { Set(piece + 1); }
  void End() { Set(kOver); }

 private:
  static bool Ends(std::uint64_t next, std::uint64_t piece) {
    return next == piece || next == kOver;
  }

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void Set(std::uint64_t next) {
    {
      std::lock_guard lock(mutex_);
      next_.store(next, std::memory_order_release);
    }
    changed_.notify_all();
  }

  std::atomic<std::uint64_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

std::optional<Outcome> InTwoLanes(io::InputFile& file, std::size_t size, const Progress& progress,
                                  const PrepareInLane& prepare, const FinishInTurn& finish) {
  Turns turns;
  Outcome outcome;            // set only by the lane whose turn it is
  std::exception_ptr thrown;  // likewise: what prepare, finish or the progress threw
  auto run = [&](int lane) {
    std::unique_ptr<char[]> data;
    int spins = Turns::kMostSpins;
    for (std::uint64_t piece = lane;; piece += 2) {
      const std::uint64_t at = piece * size;
      std::error_code error;
      std::size_t n = 0;
      std::exception_ptr failed;
      try {
        if (!data) data.reset(new char[size]);
        n = file.ReadAt(data.get(), size, at, error);
        if (!error) prepare(lane, {data.get(), n}, at, n < size);
      } catch (...) {
        failed = std::current_exception();
      }
      const bool last = error || failed || n < size;
      if (!turns.Wait(piece, spins)) return;
      try {
        if (failed) {
          thrown = failed;
        } else if (progress.Cancelled()) {
          outcome = Outcome::Cancelled();
        } else if (error) {
          outcome = Outcome::Failed(Outcome::Where::Source, error);
        } else if (std::error_code sinkError = finish(lane)) {
          outcome = Outcome::Failed(Outcome::Where::Sink, sinkError);
        } else if (progress.report) {
          progress.report(at + n, file.Size());
        }
      } catch (...) {
        thrown = std::current_exception();
      }
      if (last || thrown || !outcome.ok()) return turns.End();
      turns.Pass(piece);
    }
  };
  std::thread other;
  try {
    other = std::thread(run, 1);
  } catch (const std::system_error&) {
    return std::nullopt;  // no second thread to be had
  }
  run(0);
  other.join();
  if (thrown) std::rethrow_exception(thrown);
  return outcome;
}

}  // namespace zelvar::ops
