// The AVX-512 kernel: the step schedule of Steps.h on one message, in vector registers, where
// vpternlogd computes any round function in one operation and vprold rotates, so every step
// waits only four operations for b. Only the functions marked with the target attribute use
// these instructions, so the file is safe to build for any x86-64.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernel/Cpu.h"
#include "md5/Kernel.h"
#include "md5/Steps.h"

namespace zelvar::md5 {

namespace {

// The truth tables of the round functions for vpternlogd, built from the operands' own tables.
constexpr int kTb = 0xf0, kTc = 0xcc, kTd = 0xaa;
constexpr int kTernary[4] = {
    ((kTb & kTc) | (~kTb & kTd)) & 0xff,
    ((kTb & kTd) | (kTc & ~kTd)) & 0xff,
    (kTb ^ kTc ^ kTd) & 0xff,
    (kTc ^ (kTb | ~kTd)) & 0xff,
};

// Avx512Step is step I on the chaining words, each in lane 0 of v; the other lanes carry
// harmless garbage. The word and constant are added in a general register and moved over in one
// operation.
template <int I>
[[gnu::target(ZELVAR_TARGET_AVX512_MD5), gnu::always_inline]] inline void Avx512Step(
    __m128i v[4], const unsigned char* block) {
  // Named constants: without optimisation, the intrinsics take only a plain constant operand.
  constexpr int t = Target(I), table = kTernary[I / 16], shift = kShift[I / 16][I % 4];
  __m128i& a = v[t];
  const __m128i b = v[(t + 1) % 4], c = v[(t + 2) % 4], d = v[(t + 3) % 4];
  const Word sum = LoadWord(block, WordOf(I)) + kSine[I];
  __m128i early = _mm_add_epi32(a, _mm_cvtsi32_si128(static_cast<int>(sum)));
  asm("" : "+v"(early));  // keeps f the last term added, one operation after b
  const __m128i f = _mm_ternarylogic_epi32(b, c, d, table);
  a = _mm_add_epi32(_mm_rol_epi32(_mm_add_epi32(early, f), shift), b);
}

template <int... I>
[[gnu::target(ZELVAR_TARGET_AVX512_MD5), gnu::always_inline]] inline void Avx512Blocks(
    Word state[4], const unsigned char* data, std::size_t blocks,
    std::integer_sequence<int, I...>) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_cvtsi32_si128(static_cast<int>(state[i]));
  for (; blocks != 0; --blocks, data += 64) {
    PrefetchAhead(data, blocks);
    const __m128i saved[4] = {v[0], v[1], v[2], v[3]};
    (Avx512Step<I>(v, data), ...);
    for (int i = 0; i < 4; ++i) v[i] = _mm_add_epi32(v[i], saved[i]);
  }
  for (int i = 0; i < 4; ++i) state[i] = static_cast<Word>(_mm_cvtsi128_si32(v[i]));
}

}  // namespace

[[gnu::target(ZELVAR_TARGET_AVX512_MD5)]] void BlocksAvx512(std::uint32_t state[4],
                                                            const unsigned char* data,
                                                            std::size_t blocks) {
  Avx512Blocks(state, data, blocks, kSteps);
}

}  // namespace zelvar::md5
