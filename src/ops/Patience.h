#pragma once

// How long a thread spins for another thread's work before it gives its core up.

#include <algorithm>
#include <chrono>

namespace zelvar::ops {

// Patience is how long a lane spins for its turn before it sleeps. The lanes do the same work,
// so a lane that comes early mostly waits only for the other's write, a few microseconds to a fast
// sink, while a sleep and the wake that ends it cost tens of microseconds on a virtual machine,
// and a lane asleep on every turn leaves the other lane's core idle for that long: std::atomic's
// own wait spins for well under a microsecond before it sleeps. So a lane spins about as long as a
// sleep costs. When that was not enough (a slow sink: a pipe to a slower reader) it spins half as
// long the next time, so that a lane that waits long soon gives its core to the reader at once.
// A lane waits as long for what the piece before leaves it (Relay) before it leaves its work to
// its turn.
class Patience {
 public:
  using Clock = std::chrono::steady_clock;

  // Spin waits up to the lane's present patience for done to hold; false when it never did.
  template <class Done>
  bool Spin(Done done) {
    const Clock::time_point until = Clock::now() + patience_;
    do {
      for (int i = 0; i < kChecksPerClock; ++i) {
        if (done()) {
          patience_ = kMost;
          return true;
        }
        Relax();
      }
    } while (Clock::now() < until);
    patience_ = std::max(patience_ / 2, kLeast);
    return false;
  }

 private:
  static constexpr std::chrono::nanoseconds kMost = std::chrono::microseconds(50);
  static constexpr std::chrono::nanoseconds kLeast = std::chrono::microseconds(1);
  static constexpr int kChecksPerClock = 16;

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::chrono::nanoseconds patience_ = kMost;
};

}  // namespace zelvar::ops
