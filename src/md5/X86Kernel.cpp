// The x86_64 kernel: the step schedule of Steps.h in general registers, for any x86-64.

#include <cstddef>
#include <cstdint>

#include "md5/Kernel.h"
#include "md5/Steps.h"

namespace zelvar::md5 {

namespace {

[[gnu::always_inline]] inline Word Rotl(Word x, int s) {
  return (x << s) | (x >> (32 - s));
}

// Opaque returns x unchanged but hides where it came from, so that the compiler neither folds an
// early partial sum back into the late one nor rewrites an and-not as a slower select.
[[gnu::always_inline]] inline Word Opaque(Word x) {
  asm("" : "+r"(x));
  return x;
}

// X86Step is step I on the chaining words v. After b arrives, the F and I rounds take five
// operations and the G and H rounds four.
template <int I>
[[gnu::always_inline]] inline void X86Step(Word v[4], const unsigned char* block) {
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
[[gnu::always_inline]] inline void X86Blocks(Word state[4], const unsigned char* data,
                                             std::size_t blocks, std::integer_sequence<int, I...>) {
  Word v[4] = {state[0], state[1], state[2], state[3]};
  for (; blocks != 0; --blocks, data += 64) {
    PrefetchAhead(data, blocks);
    const Word saved[4] = {v[0], v[1], v[2], v[3]};
    (X86Step<I>(v, data), ...);
    for (int i = 0; i < 4; ++i) v[i] += saved[i];
  }
  for (int i = 0; i < 4; ++i) state[i] = v[i];
}

}  // namespace

void BlocksX86(std::uint32_t state[4], const unsigned char* data, std::size_t blocks) {
  X86Blocks(state, data, blocks, kSteps);
}

}  // namespace zelvar::md5
