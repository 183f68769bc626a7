#pragma once

// The block compression behind Digest, one kernel per instruction set, chosen once per process as
// kernel/Choice.h tells: the first digest long enough to pay for it races the tuned kernels and
// the fastest stays; ZELVAR_KERNEL forces one. Tests, fuzzers and benchmarks run every kernel
// through this header.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/Choice.h"

namespace zelvar::md5 {

// BlocksFn compresses blocks consecutive 64-byte blocks at data into state.
using BlocksFn = void (*)(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

struct Kernel {
  const char* name;  // one of kernel::kNames
  BlocksFn blocks;
};

// BlocksScalar is the portable reference kernel, written as RFC 1321 states the steps.
void BlocksScalar(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// BlocksX86 is the tuned kernel for any x86-64; BlocksAvx512 keeps the same one chain in
// AVX-512 registers, where one instruction computes each round function. Both give the
// reference's result; the second needs AVX-512 F and VL.
void BlocksX86(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);
void BlocksAvx512(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// Kernels is the unit's choice among its kernels (kernel::Kernels: Choose, Use, Active).
struct Kernels : kernel::Kernels<Kernels, Kernel> {
  // Supported lists every kernel this CPU can run, the reference first.
  static const std::vector<Kernel>& Supported();

  // Race times each tuned kernel this CPU runs on a fixed block, a fraction of a millisecond in
  // all, and gives the fastest; with one tuned kernel, that one. Every call races anew.
  static const Kernel& Race();

  // Initial is the kernel for digests too short to race for: the tuned one for any x86-64,
  // x86_64.
  static const Kernel& Initial();
};

}  // namespace zelvar::md5
