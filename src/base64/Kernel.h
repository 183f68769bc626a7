#pragma once

// The loops behind the Base64 unit, one set per instruction set, chosen once per process from
// the CPU's features. Every kernel gives exactly the bytes of the scalar one; tests, fuzzers and
// benchmarks run each of them through this header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvar::base64 {

struct Kernel {
  const char* name;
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
  // stripSpace moves the bytes that are not 9 to 13 or 32 to the front, in order; returns how
  // many there are.
  std::size_t (*stripSpace)(char* data, std::size_t n);
};

// ScalarKernel is the portable kernel, the reference for the others.
const Kernel& ScalarKernel();

// Avx2Kernel and Avx512Kernel give their kernel, or null when this CPU cannot run it.
const Kernel* Avx2Kernel();
const Kernel* Avx512Kernel();

// SupportedKernels lists every kernel this CPU can run, the scalar one first.
const std::vector<Kernel>& SupportedKernels();

// ActiveKernel is the last of SupportedKernels, chosen on first use.
const Kernel& ActiveKernel();

}  // namespace zelvar::base64
