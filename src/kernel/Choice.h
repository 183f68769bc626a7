#pragma once

// How a unit with several kernels (one set of loops per instruction set) settles on one for the
// whole process. Which kernel is fastest differs between hosts that have the same features, so
// the first input long enough to pay for it times them in a short race and the fastest stays.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zelvar::kernel {

// kChooseAfter is how many bytes or characters an input has before the kernels race: below it,
// the unit's default kernel costs less than the race would.
inline constexpr std::uint64_t kChooseAfter = std::uint64_t{4} << 20;

// Candidates are the kernels worth a race among kernels, a unit's list with its reference
// first: all but the reference, or the reference alone.
template <class Kernel>
std::vector<const Kernel*> Candidates(const std::vector<Kernel>& kernels) {
  std::vector<const Kernel*> list;
  for (const Kernel& kernel : kernels) list.push_back(&kernel);
  if (list.size() > 1) list.erase(list.begin());
  return list;
}

// Fastest is the candidate for which work(candidate) takes least time, the first of equals.
// Rounds interleave the candidates, so that a change of clock speed or a preemption hits each
// alike; the first round only warms the code and the caches.
template <class Kernel, class Work>
const Kernel& Fastest(const std::vector<const Kernel*>& candidates, Work work) {
  constexpr int kRounds = 5;
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::duration> best(candidates.size(), Clock::duration::max());
  for (int round = 0; round <= kRounds; ++round) {
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const Clock::time_point start = Clock::now();
      work(*candidates[k]);
      const Clock::duration time = Clock::now() - start;
      if (round != 0 && time < best[k]) best[k] = time;
    }
  }
  std::size_t fastest = 0;
  for (std::size_t k = 1; k < candidates.size(); ++k) {
    if (best[k] < best[fastest]) fastest = k;
  }
  return *candidates[fastest];
}

// Choice is a unit's choice of kernel, made once for the process and safe to ask from any
// thread. It is built from two functions of the unit: the race among its kernels, and the kernel
// for inputs too short to race for.
template <class Kernel>
class Choice {
 public:
  constexpr Choice(const Kernel& (*race)(), const Kernel& (*initial)())
      : race_(race), initial_(initial) {}
  Choice(const Choice&) = delete;
  Choice& operator=(const Choice&) = delete;

  // Choose gives the choice, the race's, made on the first call from any thread unless Use came
  // first.
  const Kernel& Choose() {
    std::call_once(made_, [this] {
      const Kernel* none = nullptr;
      if (choice_.load(std::memory_order_acquire) == nullptr) {
        choice_.compare_exchange_strong(none, &race_(), std::memory_order_acq_rel);
      }
    });
    return *choice_.load(std::memory_order_acquire);
  }

  // Use makes kernel, one of the unit's kernels, the choice in place of any other; tests and
  // benchmarks compare the kernels through the unit's public functions with it.
  void Use(const Kernel& kernel) { choice_.store(&kernel, std::memory_order_release); }

  // Active is the kernel for an input of which size bytes or characters are known: the choice
  // once made, the choice made now when size reaches kChooseAfter, and before that the unit's
  // initial kernel.
  const Kernel& Active(std::uint64_t size) {
    if (const Kernel* chosen = choice_.load(std::memory_order_acquire)) return *chosen;
    return size >= kChooseAfter ? Choose() : initial_();
  }

 private:
  const Kernel& (*race_)();
  const Kernel& (*initial_)();
  std::atomic<const Kernel*> choice_{nullptr};
  std::once_flag made_;
};

}  // namespace zelvar::kernel
