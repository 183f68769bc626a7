#include <atomic>
#include <chrono>
#include <mutex>

#include "md5/Kernel.h"

namespace zelvar::md5 {

namespace {

// kRaceBlocks is the block the kernels race on: small enough that racing every kernel several
// times stays far below a millisecond, large enough that a round is many timer ticks.
constexpr std::size_t kRaceBlocks = 64;
constexpr int kRounds = 5;

std::atomic<const Kernel*>& Choice() {
  static std::atomic<const Kernel*> choice{nullptr};
  return choice;
}

// Nanoseconds is how long one compression of the race block with blocks takes.
std::chrono::nanoseconds::rep Nanoseconds(BlocksFn blocks, const unsigned char* data) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const auto start = std::chrono::steady_clock::now();
  blocks(state, data, kRaceBlocks);
  const auto end = std::chrono::steady_clock::now();
  // The state feeds nothing, so an empty asm keeps the compression from being dropped.
  asm volatile("" : : "r"(state) : "memory");
  return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

}  // namespace

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{{"scalar", BlocksScalar}, {"x86_64", BlocksX86}};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
      list.push_back({"avx512", BlocksAvx512});
    }
    return list;
  }();
  return kernels;
}

const Kernel& RaceKernels() {
  const std::vector<Kernel>& all = SupportedKernels();
  if (all.size() == 2) return all[1];
  unsigned char data[64 * kRaceBlocks];
  for (std::size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<unsigned char>(i * 167 + 13);
  // Rounds interleave the kernels, so that a change of clock speed or a preemption hits each alike;
  // the first round only warms the code and the caches.
  std::vector<std::chrono::nanoseconds::rep> best(all.size(), -1);
  for (int round = 0; round <= kRounds; ++round) {
    for (std::size_t k = 1; k < all.size(); ++k) {
      const auto time = Nanoseconds(all[k].blocks, data);
      if (round != 0 && (best[k] < 0 || time < best[k])) best[k] = time;
    }
  }
  std::size_t fastest = 1;
  for (std::size_t k = 2; k < all.size(); ++k) {
    if (best[k] < best[fastest]) fastest = k;
  }
  return all[fastest];
}

const Kernel& ChooseKernel() {
  static std::once_flag raced;
  std::call_once(raced, [] {
    const Kernel* none = nullptr;
    if (Choice().load(std::memory_order_acquire) == nullptr) {
      Choice().compare_exchange_strong(none, &RaceKernels(), std::memory_order_acq_rel);
    }
  });
  return *Choice().load(std::memory_order_acquire);
}

void UseKernel(const Kernel& kernel) {
  Choice().store(&kernel, std::memory_order_release);
}

const Kernel& ActiveKernel(std::uint64_t fed) {
  if (const Kernel* chosen = Choice().load(std::memory_order_acquire)) return *chosen;
  return fed >= kChooseAfter ? ChooseKernel() : SupportedKernels()[1];
}

}  // namespace zelvar::md5
