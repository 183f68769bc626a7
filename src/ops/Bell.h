#pragma once

// A thread's sleep until another thread says that what it waits for has changed.

#include <atomic>
#include <cstdint>

namespace zelvar::ops {

// Bell puts a thread to sleep on the kernel's futex at once, where std::atomic's wait first spins
// and calls sched_yield. A yield hands the core to any thread that shares it and keeps both
// runnable, so two threads that take turns can stay on one core while another core idles; a
// sleep and its wake let the scheduler place the woken thread on an idle core.
class Bell {
 public:
  // SleepUntil returns once done() holds, sleeping while it does not; done reads atomics that
  // the ringing thread stores before it calls Ring.
  template <class Done>
  void SleepUntil(Done done) {
    if (done()) return;
    sleepers_.fetch_add(1);
    for (;;) {
      const std::uint32_t rung = rings_.load();
      if (done()) break;
      Sleep(rung);
    }
    sleepers_.fetch_sub(1);
  }

  // Ring wakes every thread asleep in SleepUntil, to look at done again. It costs a system call
  // only when one sleeps.
  void Ring() {
    rings_.fetch_add(1);
    if (sleepers_.load() != 0) WakeAll();
  }

 private:
  // Sleep sleeps until a ring, unless rings_ is no longer rung.
  void Sleep(std::uint32_t rung);
  void WakeAll();

  // Sequentially consistent throughout: a sleeper counts itself before it looks at done, and a
  // ringer changes what done reads before it looks at the count, so one of them sees the other.
  std::atomic<std::uint32_t> rings_{0};
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace zelvar::ops
