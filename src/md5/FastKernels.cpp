#include <immintrin.h>

#include <cstring>
#include <utility>

#include "md5/Kernel.h"

// The tuned forms of the block compression. Each step is
//   a = b + ((a + f(b, c, d) + word + constant) <<< s),
// and its result is the next step's b, so a block costs 64 times the operations that wait for b.
// Everything else (a, the word, the constant, the parts of f made of c and d alone) is summed
// before b arrives, the four words stay in registers from block to block, and the message words
// are read straight from the caller's bytes.

namespace zelvar::md5 {

namespace {

using Word = std::uint32_t;

// kSine[i] is the integer part of |sin(i + 1)| * 2^32, the constant of step i.
constexpr Word kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// WordOf is the index of the message word that step i adds.
constexpr int WordOf(int i) {
  const int j = i % 16;
  switch (i / 16) {
    case 0:
      return j;
    case 1:
      return (1 + 5 * j) % 16;
    case 2:
      return (5 + 3 * j) % 16;
    default:
      return (7 * j) % 16;
  }
}

// Step i updates v[Target(i)]; the step's b, c and d follow it in turn.
constexpr int Target(int i) {
  return (4 - i % 4) % 4;
}

constexpr auto kSteps = std::make_integer_sequence<int, 64>{};

[[gnu::always_inline]] inline Word Rotl(Word x, int s) {
  return (x << s) | (x >> (32 - s));
}

// Opaque returns x unchanged but hides where it came from, so that the compiler neither folds an
// early partial sum back into the late one nor rewrites an and-not as a slower select.
[[gnu::always_inline]] inline Word Opaque(Word x) {
  asm("" : "+r"(x));
  return x;
}

[[gnu::always_inline]] inline Word LoadWord(const unsigned char* block, int index) {
  Word word;
  std::memcpy(&word, block + 4 * index, 4);  // little-endian words, as x86 stores them
  return word;
}

// PrefetchAhead asks for the block kAhead blocks on, if the caller's bytes reach it: the
// out-of-order window sees only about one block ahead and the hardware prefetchers stop at page
// boundaries, so on large inputs a late line would stall the chain.
constexpr std::size_t kAhead = 16;

[[gnu::always_inline]] inline void PrefetchAhead(const unsigned char* block, std::size_t blocks) {
  if (blocks > kAhead) __builtin_prefetch(block + 64 * kAhead);
}

// ScalarStep is step I on the chaining words v. After b arrives, the F and I rounds take five
// operations and the G and H rounds four.
template <int I>
[[gnu::always_inline]] inline void ScalarStep(Word v[4], const unsigned char* block) {
  constexpr int t = Target(I);
  Word& a = v[t];
  const Word b = v[(t + 1) % 4], c = v[(t + 2) % 4], d = v[(t + 3) % 4];
  Word early = a + LoadWord(block, WordOf(I)) + kSine[I];
  Word late;
  if constexpr (I < 16) {
    late = ((c ^ d) & b) ^ d;  // f = (b & c) | (~b & d), two operations after b
  } else if constexpr (I < 32) {
    // g = (b & d) + (c & ~d): the halves have no common bit, so the c, d half joins the early sum
    // and only one and waits for b.
    early += Opaque(c & ~d);
    late = b & d;
  } else if constexpr (I < 48) {
    late = b ^ Opaque(c ^ d);  // h = b ^ c ^ d, one operation after b
  } else {
    late = c ^ (b | Opaque(~d));  // i = c ^ (b | ~d), two operations after b
  }
  a = Rotl(Opaque(early) + late, kShift[I / 16][I % 4]) + b;
}

template <int... I>
[[gnu::always_inline]] inline void ScalarBlocks(Word state[4], const unsigned char* data,
                                                std::size_t blocks,
                                                std::integer_sequence<int, I...>) {
  Word v[4] = {state[0], state[1], state[2], state[3]};
  for (; blocks != 0; --blocks, data += 64) {
    PrefetchAhead(data, blocks);
    const Word saved[4] = {v[0], v[1], v[2], v[3]};
    (ScalarStep<I>(v, data), ...);
    for (int i = 0; i < 4; ++i) v[i] += saved[i];
  }
  for (int i = 0; i < 4; ++i) state[i] = v[i];
}

// The truth tables of the round functions for vpternlogd, built from the operands' own tables.
constexpr int kTb = 0xf0, kTc = 0xcc, kTd = 0xaa;
constexpr int kTernary[4] = {
    ((kTb & kTc) | (~kTb & kTd)) & 0xff,
    ((kTb & kTd) | (kTc & ~kTd)) & 0xff,
    (kTb ^ kTc ^ kTd) & 0xff,
    (kTc ^ (kTb | ~kTd)) & 0xff,
};

// TernaryStep is step I on the chaining words, each in lane 0 of v; the other lanes carry harmless
// garbage. The word and constant are added in a general register and moved over in one operation.
template <int I>
[[gnu::target("avx512f,avx512vl"), gnu::always_inline]] inline void TernaryStep(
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
[[gnu::target("avx512f,avx512vl"), gnu::always_inline]] inline void TernaryBlocks(
    Word state[4], const unsigned char* data, std::size_t blocks,
    std::integer_sequence<int, I...>) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_cvtsi32_si128(static_cast<int>(state[i]));
  for (; blocks != 0; --blocks, data += 64) {
    PrefetchAhead(data, blocks);
    const __m128i saved[4] = {v[0], v[1], v[2], v[3]};
    (TernaryStep<I>(v, data), ...);
    for (int i = 0; i < 4; ++i) v[i] = _mm_add_epi32(v[i], saved[i]);
  }
  for (int i = 0; i < 4; ++i) state[i] = static_cast<Word>(_mm_cvtsi128_si32(v[i]));
}

}  // namespace

// BlocksFast is the tuned scalar form, for any x86-64.
void BlocksFast(Word state[4], const unsigned char* data, std::size_t blocks) {
  ScalarBlocks(state, data, blocks, kSteps);
}

// BlocksTernary needs AVX-512F and VL. It still works on one message, but in vector registers:
// vpternlogd computes any round function in one operation and vprold rotates, so every step waits
// only four operations for b.
[[gnu::target("avx512f,avx512vl")]] void BlocksTernary(Word state[4], const unsigned char* data,
                                                       std::size_t blocks) {
  TernaryBlocks(state, data, blocks, kSteps);
}

}  // namespace zelvar::md5
