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

// ManyWith is a Blake3Kernel's many, built from the steps of Isa, which give their vector, V of
// kLanes words, through its first argument: Set1 (every lane the word), Index (lane j the word
// j * step), Gather (lane j the word at word + index[j] * 4), Load and Store (kLanes words,
// aligned), Xor, and G's Add and XorRotr. Like G, it passes no vector by value, and the kernel's
// function, built for the instruction set, takes it and the steps in whole (flatten), so that no
// step is a call.
template <class Isa>
[[gnu::always_inline]] inline void ManyWith(const unsigned char* data, std::size_t stride,
                                            std::size_t blocks, std::uint64_t counter,
                                            bool increment, std::uint32_t flags,
                                            std::uint32_t start, std::uint32_t end,
                                            std::uint32_t* out) {
  using V = typename Isa::V;
  Lanes<Isa::kLanes> lanes(counter, increment);
  V index, h[8], low, high;
  Isa::Index(index, static_cast<int>(stride / 4));
  for (std::size_t i = 0; i < 8; ++i) Isa::Set1(h[i], kIv[i]);
  Isa::Load(low, lanes.low);
  Isa::Load(high, lanes.high);
  for (std::size_t b = 0; b < blocks; ++b) {
    const unsigned char* block = data + b * kBlock;
    V m[16];
    for (std::size_t i = 0; i < 16; ++i) Isa::Gather(m[i], block + 4 * i, index);
    const std::uint32_t f = flags | (b == 0 ? start : 0) | (b + 1 == blocks ? end : 0);
    V v[16];
    for (std::size_t i = 0; i < 8; ++i) v[i] = h[i];
    for (std::size_t i = 0; i < 4; ++i) Isa::Set1(v[8 + i], kIv[i]);
    v[12] = low;
    v[13] = high;
    Isa::Set1(v[14], static_cast<std::uint32_t>(kBlock));
    Isa::Set1(v[15], f);
    Rounds<Isa>(v, m);
    for (std::size_t i = 0; i < 8; ++i) Isa::Xor(h[i], v[i], v[i + 8]);
  }
  for (std::size_t i = 0; i < 8; ++i) Isa::Store(lanes.cv[i], h[i]);
  lanes.Out(out);
}

#define ZELVAR_AVX2 [[gnu::target(ZELVAR_TARGET_AVX2_BLAKE3)]]
#define ZELVAR_AVX512 [[gnu::target(ZELVAR_TARGET_AVX512_BLAKE3)]]

// The AVX2 kernel: rotations by 16 and 8 are byte shuffles, by 12 and 7 two shifts.
struct Avx2 {
  using V = __m256i;
  static constexpr std::size_t kLanes = 8;

  ZELVAR_AVX2 static void Set1(V& out, std::uint32_t x) {
    out = _mm256_set1_epi32(static_cast<int>(x));
  }
  ZELVAR_AVX2 static void Index(V& out, int step) {
    out = _mm256_setr_epi32(0, step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step, 7 * step);
  }
  ZELVAR_AVX2 static void Gather(V& out, const unsigned char* word, const V& index) {
    out = _mm256_i32gather_epi32(reinterpret_cast<const int*>(word), index, 4);
  }
  ZELVAR_AVX2 static void Load(V& out, const std::uint32_t* p) {
    out = _mm256_load_si256(reinterpret_cast<const V*>(p));
  }
  ZELVAR_AVX2 static void Store(std::uint32_t* p, const V& x) {
    _mm256_store_si256(reinterpret_cast<V*>(p), x);
  }
  ZELVAR_AVX2 static void Xor(V& out, const V& a, const V& b) { out = _mm256_xor_si256(a, b); }
  ZELVAR_AVX2 static void Add(V& a, const V& b) { a = _mm256_add_epi32(a, b); }
  template <int N>
  ZELVAR_AVX2 static void XorRotr(V& a, const V& b) {
    const V x = _mm256_xor_si256(a, b);
    if constexpr (N == 16) {
      a = _mm256_shuffle_epi8(
          x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6,
                              7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    } else if constexpr (N == 8) {
      a = _mm256_shuffle_epi8(
          x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2, 3, 0, 5,
                              6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
    } else {
      a = _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
    }
  }
};

// The AVX-512 kernel: every rotation is one instruction. The rotation and the gather are the
// masked forms, of all lanes: the plain ones start from an undefined vector, which GCC 12 takes
// for an uninitialized one.
struct Avx512 {
  using V = __m512i;
  static constexpr std::size_t kLanes = 16;

  ZELVAR_AVX512 static void Set1(V& out, std::uint32_t x) {
    out = _mm512_set1_epi32(static_cast<int>(x));
  }
  ZELVAR_AVX512 static void Index(V& out, int step) {
    out =
        _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm512_set1_epi32(step));
  }
  ZELVAR_AVX512 static void Gather(V& out, const unsigned char* word, const V& index) {
    out = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, index, word, 4);
  }
  ZELVAR_AVX512 static void Load(V& out, const std::uint32_t* p) { out = _mm512_load_si512(p); }
  ZELVAR_AVX512 static void Store(std::uint32_t* p, const V& x) { _mm512_store_si512(p, x); }
  ZELVAR_AVX512 static void Xor(V& out, const V& a, const V& b) { out = _mm512_xor_si512(a, b); }
  ZELVAR_AVX512 static void Add(V& a, const V& b) { a = _mm512_add_epi32(a, b); }
  template <int N>
  ZELVAR_AVX512 static void XorRotr(V& a, const V& b) {
    const V x = _mm512_xor_si512(a, b);
    a = _mm512_mask_ror_epi32(x, 0xFFFF, x, N);
  }
};

ZELVAR_AVX2 [[gnu::flatten]] void ManyAvx2(const unsigned char* data, std::size_t stride,
                                           std::size_t blocks, std::uint64_t counter,
                                           bool increment, std::uint32_t flags, std::uint32_t start,
                                           std::uint32_t end, std::uint32_t* out) {
  ManyWith<Avx2>(data, stride, blocks, counter, increment, flags, start, end, out);
}

ZELVAR_AVX512 [[gnu::flatten]] void ManyAvx512(const unsigned char* data, std::size_t stride,
                                               std::size_t blocks, std::uint64_t counter,
                                               bool increment, std::uint32_t flags,
                                               std::uint32_t start, std::uint32_t end,
                                               std::uint32_t* out) {
  ManyWith<Avx512>(data, stride, blocks, counter, increment, flags, start, end, out);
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
