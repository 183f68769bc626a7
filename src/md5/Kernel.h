#pragma once

// The block compression behind Digest, one form per instruction set. Which tuned form is fastest
// differs between hosts of the same CPU family, so the process times them once, at the first
// digest long enough to pay for it, and keeps the fastest. Tests, fuzzers and benchmarks run
// every form through this header.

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

// kChooseAfter is how many bytes a digest takes before the forms are timed: below it, the default
// form costs less than timing would.
inline constexpr std::uint64_t kChooseAfter = std::uint64_t{4} << 20;

// RaceKernels times each tuned form this CPU runs on a fixed block, a fraction of a millisecond in
// all, and gives the fastest; with one tuned form, that one. Every call races anew.
const Kernel& RaceKernels();

// ChooseKernel gives the process's choice, racing the forms on the first call from any thread.
const Kernel& ChooseKernel();

// UseKernel makes kernel, one of SupportedKernels, the process's choice, in place of any race;
// tests and benchmarks compare the forms through Digest with it.
void UseKernel(const Kernel& kernel);

// ActiveKernel is the form for a digest that has taken fed bytes: the choice once made, the choice
// made now when fed reaches kChooseAfter, and before that the portable tuned form, "fast".
const Kernel& ActiveKernel(std::uint64_t fed = 0);

}  // namespace zelvar::md5
