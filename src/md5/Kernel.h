#pragma once

// The block compression behind Digest, one form per instruction set, chosen once per process
// from the CPU's features. Tests, fuzzers and benchmarks run every form through this header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvar::md5 {

// BlocksFn compresses blocks consecutive 64-byte blocks at data into state.
using BlocksFn = void (*)(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

struct Kernel {
  const char* name;
  BlocksFn blocks;
};

// BlocksScalar is the portable reference form, written as RFC 1321 states the steps.
void BlocksScalar(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// BlocksFast is the tuned form for any x86-64; BlocksTernary keeps the same one chain in
// AVX-512 registers, where one instruction computes each round function. Both give the
// reference's result; the second needs AVX-512 F and VL.
void BlocksFast(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);
void BlocksTernary(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// SupportedKernels lists every form this CPU can run, the reference first.
const std::vector<Kernel>& SupportedKernels();

// ActiveKernel is the last of SupportedKernels, chosen on first use.
const Kernel& ActiveKernel();

}  // namespace zelvar::md5
