#pragma once

// The block compression behind Md5Update and Md5Transform, chosen once for the CPU.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace md5 {

// BlocksFn compresses blocks consecutive 64-byte blocks at data into state.
using BlocksFn = void (*)(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

struct Kernel {
  const char* name;
  BlocksFn blocks;
};

// Md5BlocksScalar is the portable reference form.
void Md5BlocksScalar(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// Md5BlocksFast is the tuned form for any x86-64; Md5BlocksTernary keeps the same one chain in
// AVX-512 registers, where one instruction computes each round function. Both give the
// reference's result; the second needs AVX-512 F and VL.
void Md5BlocksFast(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);
void Md5BlocksTernary(std::uint32_t state[4], const unsigned char* data, std::size_t blocks);

// SupportedKernels lists every form this CPU can run, the reference first.
const std::vector<Kernel>& SupportedKernels();

// ActiveKernel is the fastest supported form; it is chosen on first use.
const Kernel& ActiveKernel();

}  // namespace md5
