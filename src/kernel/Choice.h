#pragma once

// How a unit with several kernels (one set of loops per instruction set) settles on one for the
// whole process. Which kernel is fastest differs between hosts that have the same features, so
// the first input long enough to pay for it times them in a short race and the fastest stays;
// ZELVAR_KERNEL forces one instead, for bug reports and benchmarks. Every unit names its
// kernels from kNames, so that one value of ZELVAR_KERNEL means the same to all of them.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zelvar::kernel {

// kNames are the kernel names, in the order of the instructions they need: the portable
// reference, code tuned for any x86-64, AVX2 and AVX-512. A name's rank is its index here.
inline constexpr const char* kNames[] = {"scalar", "x86_64", "avx2", "avx512"};
inline constexpr int kRanks = sizeof kNames / sizeof kNames[0];

// Rank is the rank of name, or -1 when name is not in kNames.
int Rank(const char* name);

// RanksThisCpuRuns is the set of ranks, bit r for rank r, of which this CPU runs a kernel of some
// unit: the two portable ones always, avx2 and avx512 where it has a kernel's every instruction.
unsigned RanksThisCpuRuns();

// Request is what a value of ZELVAR_KERNEL asks for.
struct Request {
  int rank = -1;        // the rank forced, or -1 for the race
  std::string warning;  // what the one line that says why a value is ignored tells
};

// ReadRequest reads value (null when the variable is unset) on a CPU that runs the ranks in
// cpuRanks. An unset or empty value asks for the race; a name of kNames that the CPU runs forces
// its rank; any other value is ignored with a warning, and the race decides.
Request ReadRequest(const char* value, unsigned cpuRanks);

// ForcedRank is the rank that ZELVAR_KERNEL forces, or -1. The first call from any thread reads the
// variable and, when its value is ignored, writes the warning to standard error: once a process,
// whichever units ask.
int ForcedRank();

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

// ForcedKernel is the kernel of kernels that ZELVAR_KERNEL forces: the one of the rank it names,
// or the highest one below when kernels have none of that rank; null when nothing is forced.
template <class Kernel>
const Kernel* ForcedKernel(const std::vector<Kernel>& kernels) {
  const int forced = ForcedRank();
  const Kernel* found = nullptr;
  int foundRank = -1;
  for (const Kernel& kernel : kernels) {
    const int rank = Rank(kernel.name);
    if (rank <= forced && rank > foundRank) found = &kernel, foundRank = rank;
  }
  return found;
}

// Choice is a unit's choice of kernel, made once for the process and safe to ask from any
// thread. It is built from three functions of the unit: the kernels this CPU runs, the race
// among them, and the kernel for inputs too short to choose for.
template <class Kernel>
class Choice {
 public:
  constexpr Choice(const std::vector<Kernel>& (*kernels)(), const Kernel& (*race)(),
                   const Kernel& (*initial)())
      : kernels_(kernels), race_(race), initial_(initial) {}
  Choice(const Choice&) = delete;
  Choice& operator=(const Choice&) = delete;

  // Choose gives the choice, making it on the first call from any thread unless Use came first:
  // the kernel that ZELVAR_KERNEL forces, or else the race's. It stays out of line, so that
  // Active, asked at every piece of an input, is a load and a test where it is called.
  [[gnu::noinline]] const Kernel& Choose() {
    std::call_once(made_, [this] {
      const Kernel* none = nullptr;
      if (choice_.load(std::memory_order_acquire) == nullptr) {
        const Kernel* forced = ForcedKernel(kernels_());
        choice_.compare_exchange_strong(none, forced != nullptr ? forced : &race_(),
                                        std::memory_order_acq_rel);
      }
    });
    return *choice_.load(std::memory_order_acquire);
  }

  // Use makes kernel, one of the unit's kernels, the choice in place of any other; tests and
  // benchmarks compare the kernels through the unit's public functions with it.
  void Use(const Kernel& kernel) { choice_.store(&kernel, std::memory_order_release); }

  // Active is the kernel for an input of which size bytes or characters are known: the choice
  // once made; the choice made now when size reaches kChooseAfter or a kernel is forced; before
  // that, the unit's initial kernel.
  const Kernel& Active(std::uint64_t size) {
    if (const Kernel* chosen = choice_.load(std::memory_order_acquire)) return *chosen;
    return size >= kChooseAfter || ForcedRank() >= 0 ? Choose() : initial_();
  }

 private:
  const std::vector<Kernel>& (*kernels_)();
  const Kernel& (*race_)();
  const Kernel& (*initial_)();
  std::atomic<const Kernel*> choice_{nullptr};
  std::once_flag made_;
};

// Kernels is what a unit with several kernels offers of them, written once for every unit. The
// unit's own struct derives from Kernels<Unit, Kernel> and states only what differs, in three
// public static functions:
//   const std::vector<Kernel>& Supported(): every kernel this CPU runs, the reference first;
//   const Kernel& Race(): the kernel a race among them (Candidates, Fastest) gives, the race run
//     anew at every call;
//   const Kernel& Initial(): the kernel for inputs too short to race for.
template <class Unit, class Kernel>
class Kernels {
 public:
  // kChooseAfter is how many bytes or characters an input has before the kernels race.
  static constexpr std::uint64_t kChooseAfter = kernel::kChooseAfter;

  // Choose gives the process's choice, made on the first call from any thread: the kernel that
  // ZELVAR_KERNEL forces, or else the race's. Its name tells a bug report which kernel ran.
  static const Kernel& Choose() { return TheChoice().Choose(); }

  // Use makes kernel, one of Supported, the process's choice in place of any race; tests and
  // benchmarks compare the kernels through the unit's public functions with it.
  static void Use(const Kernel& kernel) { TheChoice().Use(kernel); }

  // Active is the kernel for an input of which size bytes or characters are known: the choice
  // once made, the choice made now when size reaches kChooseAfter or ZELVAR_KERNEL forces one,
  // and before that Initial.
  static const Kernel& Active(std::uint64_t size = 0) { return TheChoice().Active(size); }

 private:
  // TheChoice is the unit's one choice in the process, whichever file asks: a static of an
  // inline function is one object in the whole program, made before any code runs.
  static Choice<Kernel>& TheChoice() {
    static constinit Choice<Kernel> choice(Unit::Supported, Unit::Race, Unit::Initial);
    return choice;
  }
};

}  // namespace zelvar::kernel
