#pragma once

// The loops behind the Base64 unit, one kernel per instruction set, chosen once per process as
// kernel/Choice.h tells: the first text long enough to pay for it races them, and the fastest
// encoder and the fastest decoder stay; ZELVAR_KERNEL forces one. Every kernel gives exactly the
// bytes of the scalar one; tests, fuzzers and benchmarks run each of them through this header.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/Choice.h"

namespace zelvar::base64 {

struct Kernel {
  const char* name;  // one of kernel::kNames, or for a mix of two, both names
  // encodeLines encodes lines * 57 bytes as lines full lines, each followed by CR LF, that is
  // lines * 78 characters.
  void (*encodeLines)(const std::uint8_t* in, std::size_t lines, char* out);
  // decodeGroups decodes groups groups of four characters that are not CR or LF, starting at in
  // and skipping every CR and LF, into groups * 3 bytes; no pad rule applies ("=" is 63). The
  // characters must be there before end. Returns where the next character would be read.
  const char* (*decodeGroups)(const char* in, const char* end, std::size_t groups,
                              std::uint8_t* out);
  // countLineBreaks counts the CR and LF bytes among n bytes.
  std::size_t (*countLineBreaks)(const char* in, std::size_t n);
  // countSpace counts the white-space bytes (9 to 13 and 32) among n bytes, and in *breaks those
  // of them that are CR or LF.
  std::size_t (*countSpace)(const char* in, std::size_t n, std::size_t* breaks);
  // stripSpace moves the bytes that are not 9 to 13 or 32 to the front, in order; returns how
  // many there are.
  std::size_t (*stripSpace)(char* data, std::size_t n);
};

// ScalarKernel is the portable kernel, the reference for the others.
const Kernel& ScalarKernel();

// Avx2Kernel and Avx512Kernel give their kernel, or null when this CPU cannot run it.
const Kernel* Avx2Kernel();
const Kernel* Avx512Kernel();

// Kernels is the unit's choice among its kernels (kernel::Kernels: Choose, Use, Active).
struct Kernels : kernel::Kernels<Kernels, Kernel> {
  // Supported lists every kernel this CPU can run, the scalar one first.
  static const std::vector<Kernel>& Supported();

  // Race times the encoding and the decoding of a fixed text with each vector kernel this CPU
  // runs, a fraction of a millisecond in all, and gives a kernel that encodes as the fastest
  // encoder and decodes (strips, counts and decodes groups) as the fastest decoder; with no
  // vector kernel, the scalar one. Every call races anew.
  static const Kernel& Race();

  // Initial is the kernel for texts too short to race for: the one of the widest vectors, the
  // last of Supported.
  static const Kernel& Initial();
};

}  // namespace zelvar::base64
