#pragma once

// Which kernels this CPU can run. Each kernel's instruction set is written here twice, side by
// side so that the two change together: as the target attribute its functions are built with,
// and as the check that this CPU has every instruction of it (the check also asks that the
// system saves the wider registers). A kernel is offered only where its check holds, so no
// instruction it uses ever runs where it is missing.

namespace zelvar::kernel {

// The Base64 AVX2 kernel: byte shuffles, and bit counts and scans over compare masks.
#define ZELVAR_TARGET_AVX2_BASE64 "avx2,bmi,popcnt"
inline bool HasAvx2Base64() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
}

// The Base64 AVX-512 kernel: byte permutes (VBMI), byte compression (VBMI2), masked byte loads
// and stores (BW, VL), and bit counts, scans and deposits over masks.
#define ZELVAR_TARGET_AVX512_BASE64 \
  "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"
inline bool HasAvx512Base64() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

// The pass of the pasted-text reader that counts characters outside the alphabet: byte compares
// and masks only.
#define ZELVAR_TARGET_AVX2_UNWRAP "avx2"
inline bool HasAvx2Unwrap() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The MD5 AVX-512 kernel: three-input logic and rotates on 128-bit registers (F, VL).
#define ZELVAR_TARGET_AVX512_MD5 "avx512f,avx512vl"
inline bool HasAvx512Md5() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

}  // namespace zelvar::kernel
