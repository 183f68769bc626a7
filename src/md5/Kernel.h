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

// SupportedKernels lists every kernel this CPU can run, the reference first.
const std::vector<Kernel>& SupportedKernels();

// kChooseAfter is how many bytes a digest takes before the kernels race.
inline constexpr std::uint64_t kChooseAfter = kernel::kChooseAfter;

// RaceKernels times each tuned kernel this CPU runs on a fixed block, a fraction of a millisecond
// in all, and gives the fastest; with one tuned kernel, that one. Every call races anew.
const Kernel& RaceKernels();

// ChooseKernel gives the process's choice, made on the first call from any thread: the kernel
// that ZELVAR_KERNEL forces, or else the race's. Its name tells a bug report which kernel ran.
const Kernel& ChooseKernel();

// UseKernel makes kernel, one of SupportedKernels, the process's choice, in place of any race;
// tests and benchmarks compare the kernels through Digest with it.
void UseKernel(const Kernel& kernel);

// ActiveKernel is the kernel for a digest that has taken fed bytes: the choice once made, the
// choice made now when fed reaches kChooseAfter or ZELVAR_KERNEL forces one, and before that the
// tuned kernel for any x86-64, x86_64.
const Kernel& ActiveKernel(std::uint64_t fed = 0);

}  // namespace zelvar::md5
