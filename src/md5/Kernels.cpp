#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/Choice.h"
#include "kernel/Cpu.h"
#include "md5/Kernel.h"

namespace zelvar::md5 {

namespace {

// kRaceBlocks is the block the kernels race on: small enough that racing every kernel several
// times stays far below a millisecond, large enough that a round is many timer ticks.
constexpr std::size_t kRaceBlocks = 64;

}  // namespace

const std::vector<Kernel>& Kernels::Supported() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{{"scalar", BlocksScalar}, {"x86_64", BlocksX86}};
    if (kernel::HasAvx512Md5()) list.push_back({"avx512", BlocksAvx512});
    return list;
  }();
  return kernels;
}

const Kernel& Kernels::Race() {
  const std::vector<const Kernel*> candidates = kernel::Candidates(Supported());
  if (candidates.size() == 1) return *candidates[0];
  unsigned char data[64 * kRaceBlocks];
  for (std::size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<unsigned char>(i * 167 + 13);
  return kernel::Fastest(candidates, [&](const Kernel& kernel) {
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    kernel.blocks(state, data, kRaceBlocks);
    // The state feeds nothing, so an empty asm keeps the compression from being dropped.
    asm volatile("" : : "r"(state) : "memory");
  });
}

const Kernel& Kernels::Initial() {
  return Supported()[1];
}

}  // namespace zelvar::md5
