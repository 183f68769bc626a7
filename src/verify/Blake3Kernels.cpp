// BLAKE3's vector kernels: each lane of a vector holds one word of another input's state, so that
// eight (AVX2) or sixteen (AVX-512) chunks, or parents, are compressed in the steps of one. The
// message words are gathered across the inputs, which lie a stride apart. Only the functions
// marked with the target attribute use these instructions, so the file is safe to build for any
// x86-64.

#include <immintrin.h>

#include "kernel/Choice.h"
#include "kernel/Cpu.h"
#include "verify/Blake3Kernel.h"

namespace zelvar::verify::blake3 {

namespace {

// Lanes is what a kernel's lanes of one input take and give: the 32-bit halves of each lane's
// counter, and its chaining value, as words lane by lane.
template <std::size_t L>
struct Lanes {
  alignas(64) std::uint32_t low[L], high[L];
  alignas(64) std::uint32_t cv[8][L];

  Lanes(std::uint64_t counter, bool increment) {
    for (std::size_t j = 0; j < L; ++j) {
      const std::uint64_t lane = counter + (increment ? j : 0);
      low[j] = static_cast<std::uint32_t>(lane);
      high[j] = static_cast<std::uint32_t>(lane >> 32);
    }
  }
  void Out(std::uint32_t* out) const {
    for (std::size_t j = 0; j < L; ++j) {
      for (std::size_t i = 0; i < 8; ++i) out[8 * j + i] = cv[i][j];
    }
  }
};

// The AVX2 kernel: rotations by 16 and 8 are byte shuffles, by 12 and 7 two shifts.
using V8 = __m256i;

[[gnu::target(ZELVAR_TARGET_AVX2_BLAKE3), gnu::always_inline]] inline V8 Add(V8 a, V8 b) {
  return _mm256_add_epi32(a, b);
}
template <int N>
[[gnu::target(ZELVAR_TARGET_AVX2_BLAKE3), gnu::always_inline]] inline V8 Rotr(V8 x) {
  if constexpr (N == 16) {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7,
                            4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  } else if constexpr (N == 8) {
    return _mm256_shuffle_epi8(
        x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2, 3, 0, 5, 6,
                            7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
  } else {
    return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
  }
}
[[gnu::target(ZELVAR_TARGET_AVX2_BLAKE3), gnu::always_inline]] inline void G(V8* v, int a, int b,
                                                                             int c, int d, V8 x,
                                                                             V8 y) {
  v[a] = Add(Add(v[a], v[b]), x);
  v[d] = Rotr<16>(_mm256_xor_si256(v[d], v[a]));
  v[c] = Add(v[c], v[d]);
  v[b] = Rotr<12>(_mm256_xor_si256(v[b], v[c]));
  v[a] = Add(Add(v[a], v[b]), y);
  v[d] = Rotr<8>(_mm256_xor_si256(v[d], v[a]));
  v[c] = Add(v[c], v[d]);
  v[b] = Rotr<7>(_mm256_xor_si256(v[b], v[c]));
}

[[gnu::target(ZELVAR_TARGET_AVX2_BLAKE3)]] void ManyAvx2(const unsigned char* data,
                                                         std::size_t stride, std::size_t blocks,
                                                         std::uint64_t counter, bool increment,
                                                         std::uint32_t flags, std::uint32_t start,
                                                         std::uint32_t end, std::uint32_t* out) {
  Lanes<8> lanes(counter, increment);
  const auto step = static_cast<int>(stride / 4);
  const V8 index =
      _mm256_setr_epi32(0, step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step, 7 * step);
  V8 h[8];
  for (std::size_t i = 0; i < 8; ++i) h[i] = _mm256_set1_epi32(static_cast<int>(kIv[i]));
  const V8 low = _mm256_load_si256(reinterpret_cast<const V8*>(lanes.low));
  const V8 high = _mm256_load_si256(reinterpret_cast<const V8*>(lanes.high));
  for (std::size_t b = 0; b < blocks; ++b) {
    const auto* block = reinterpret_cast<const int*>(data + b * kBlock);
    V8 m[16];
    for (std::size_t i = 0; i < 16; ++i) m[i] = _mm256_i32gather_epi32(block + i, index, 4);
    const std::uint32_t f = flags | (b == 0 ? start : 0) | (b + 1 == blocks ? end : 0);
    V8 v[16];
    for (std::size_t i = 0; i < 8; ++i) v[i] = h[i];
    for (std::size_t i = 0; i < 4; ++i) v[8 + i] = _mm256_set1_epi32(static_cast<int>(kIv[i]));
    v[12] = low;
    v[13] = high;
    v[14] = _mm256_set1_epi32(static_cast<int>(kBlock));
    v[15] = _mm256_set1_epi32(static_cast<int>(f));
#pragma GCC unroll 7
    for (const auto& s : kSchedule) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const int* w = kMixes[k];
        G(v, w[0], w[1], w[2], w[3], m[s[2 * k]], m[s[2 * k + 1]]);
      }
    }
    for (std::size_t i = 0; i < 8; ++i) h[i] = _mm256_xor_si256(v[i], v[i + 8]);
  }
  for (std::size_t i = 0; i < 8; ++i) _mm256_store_si256(reinterpret_cast<V8*>(lanes.cv[i]), h[i]);
  lanes.Out(out);
}

// The AVX-512 kernel: every rotation is one instruction. The rotation and the gather are the
// masked forms, of all lanes: the plain ones start from an undefined vector, which GCC 12 takes
// for an uninitialized one.
using V16 = __m512i;

template <int N>
[[gnu::target(ZELVAR_TARGET_AVX512_BLAKE3), gnu::always_inline]] inline V16 Ror(V16 x) {
  return _mm512_mask_ror_epi32(x, 0xFFFF, x, N);
}

[[gnu::target(ZELVAR_TARGET_AVX512_BLAKE3), gnu::always_inline]] inline void G(V16* v, int a, int b,
                                                                               int c, int d, V16 x,
                                                                               V16 y) {
  v[a] = _mm512_add_epi32(_mm512_add_epi32(v[a], v[b]), x);
  v[d] = Ror<16>(_mm512_xor_si512(v[d], v[a]));
  v[c] = _mm512_add_epi32(v[c], v[d]);
  v[b] = Ror<12>(_mm512_xor_si512(v[b], v[c]));
  v[a] = _mm512_add_epi32(_mm512_add_epi32(v[a], v[b]), y);
  v[d] = Ror<8>(_mm512_xor_si512(v[d], v[a]));
  v[c] = _mm512_add_epi32(v[c], v[d]);
  v[b] = Ror<7>(_mm512_xor_si512(v[b], v[c]));
}

[[gnu::target(ZELVAR_TARGET_AVX512_BLAKE3)]] void ManyAvx512(const unsigned char* data,
                                                             std::size_t stride, std::size_t blocks,
                                                             std::uint64_t counter, bool increment,
                                                             std::uint32_t flags,
                                                             std::uint32_t start, std::uint32_t end,
                                                             std::uint32_t* out) {
  Lanes<16> lanes(counter, increment);
  const auto step = static_cast<int>(stride / 4);
  const V16 index =
      _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm512_set1_epi32(step));
  V16 h[8];
  for (std::size_t i = 0; i < 8; ++i) h[i] = _mm512_set1_epi32(static_cast<int>(kIv[i]));
  const V16 zero = _mm512_setzero_si512();
  const V16 low = _mm512_load_si512(lanes.low);
  const V16 high = _mm512_load_si512(lanes.high);
  for (std::size_t b = 0; b < blocks; ++b) {
    const unsigned char* block = data + b * kBlock;
    V16 m[16];
    for (std::size_t i = 0; i < 16; ++i)
      m[i] = _mm512_mask_i32gather_epi32(zero, 0xFFFF, index, block + 4 * i, 4);
    const std::uint32_t f = flags | (b == 0 ? start : 0) | (b + 1 == blocks ? end : 0);
    V16 v[16];
    for (std::size_t i = 0; i < 8; ++i) v[i] = h[i];
    for (std::size_t i = 0; i < 4; ++i) v[8 + i] = _mm512_set1_epi32(static_cast<int>(kIv[i]));
    v[12] = low;
    v[13] = high;
    v[14] = _mm512_set1_epi32(static_cast<int>(kBlock));
    v[15] = _mm512_set1_epi32(static_cast<int>(f));
#pragma GCC unroll 7
    for (const auto& s : kSchedule) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const int* w = kMixes[k];
        G(v, w[0], w[1], w[2], w[3], m[s[2 * k]], m[s[2 * k + 1]]);
      }
    }
    for (std::size_t i = 0; i < 8; ++i) h[i] = _mm512_xor_si512(v[i], v[i + 8]);
  }
  for (std::size_t i = 0; i < 8; ++i) _mm512_store_si512(lanes.cv[i], h[i]);
  lanes.Out(out);
}

constexpr Blake3Kernel kAvx2 = {"avx2", 8, ManyAvx2};
constexpr Blake3Kernel kAvx512 = {"avx512", 16, ManyAvx512};

}  // namespace

const Blake3Kernel* Blake3Vectors() {
  static const Blake3Kernel* const chosen = [] {
    const bool avx2 = kernel::HasAvx2Blake3(), avx512 = kernel::HasAvx512Blake3();
    // ZELVAR_KERNEL=scalar or x86_64 keeps the portable code; avx2 asks for eight lanes.
    const int forced = kernel::ForcedRank();
    if (forced >= 0 && forced < kernel::Rank("avx2"))
      return static_cast<const Blake3Kernel*>(nullptr);
    if (forced == kernel::Rank("avx2") && avx2) return &kAvx2;
    if (avx512) return &kAvx512;
    return avx2 ? &kAvx2 : nullptr;
  }();
  return chosen;
}

}  // namespace zelvar::verify::blake3
