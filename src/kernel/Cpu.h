#pragma once

// Which kernels this CPU can run. Each kernel's instruction set is written here twice, side by
// side so that the two change together: as the target attribute its functions are built with,
// and as the check that this CPU has every instruction of it (the check also asks that the
// system saves the wider registers). A kernel is offered only where its check holds, so no
// instruction it uses ever runs where it is missing.
//
// The checks read what the C library found when it started the process (CPU_FEATURE_ACTIVE:
// present and enabled by the system). The compiler's own check would link in a constructor that
// asks the CPU again at every start, and each CPUID instruction leaves a virtual machine for its
// host: several microseconds apiece, a tenth of a batch run's start.

// The C library's header spells its checks' type _Bool, which clang takes in standard C++ only
// where it is told what it means.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#define ZELVAR_BOOL_FOR_CPU_FEATURES
#endif
#include <sys/platform/x86.h>
#ifdef ZELVAR_BOOL_FOR_CPU_FEATURES
#undef _Bool
#undef ZELVAR_BOOL_FOR_CPU_FEATURES
#endif

namespace zelvar::kernel {

// The Base64 AVX2 kernel: byte shuffles, and bit counts and scans over compare masks.
#define ZELVAR_TARGET_AVX2_BASE64 "avx2,bmi,popcnt"
inline bool HasAvx2Base64() {
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(POPCNT);
}

// The Base64 AVX-512 kernel: byte permutes (VBMI), byte compression (VBMI2), masked byte loads
// and stores (BW, VL), and bit counts, scans and deposits over masks.
#define ZELVAR_TARGET_AVX512_BASE64 \
  "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"
inline bool HasAvx512Base64() {
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
         CPU_FEATURE_ACTIVE(AVX512VL) && CPU_FEATURE_ACTIVE(AVX512_VBMI) &&
         CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
         CPU_FEATURE_ACTIVE(POPCNT);
}

// The pass of the pasted-text reader that counts characters outside the alphabet: byte compares
// and masks only.
#define ZELVAR_TARGET_AVX2_UNWRAP "avx2"
inline bool HasAvx2Unwrap() {
  return CPU_FEATURE_ACTIVE(AVX2);
}

// The MD5 AVX-512 kernel: three-input logic and rotates on 128-bit registers (F, VL).
#define ZELVAR_TARGET_AVX512_MD5 "avx512f,avx512vl"
inline bool HasAvx512Md5() {
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512VL);
}

// The BLAKE3 kernels: 32-bit adds, xors, rotations (byte shuffles on AVX2) and gathers, on eight
// or sixteen chunks at once.
#define ZELVAR_TARGET_AVX2_BLAKE3 "avx2"
inline bool HasAvx2Blake3() {
  return CPU_FEATURE_ACTIVE(AVX2);
}
#define ZELVAR_TARGET_AVX512_BLAKE3 "avx512f"
inline bool HasAvx512Blake3() {
  return CPU_FEATURE_ACTIVE(AVX512F);
}

}  // namespace zelvar::kernel
