#pragma once

// BLAKE3's compressions of many inputs at once, one in each lane of the CPU's vectors: the
// chunks of a subtree, or the parents of a level of it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvar::verify::blake3 {

using Words = std::array<std::uint32_t, 8>;

inline constexpr Words kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                              0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// The flags of a compression's last word: which block of a chunk, a parent, the root.
inline constexpr std::uint32_t kChunkStart = 1, kChunkEnd = 2, kParent = 4, kRoot = 8;

inline constexpr std::size_t kBlock = 64, kChunk = 1024, kBlocksPerChunk = kChunk / kBlock;
inline constexpr int kRounds = 7;

// kSchedule is, for each round, which message word each of the sixteen places takes: the
// message is permuted between rounds, and the permutations are taken here once and for all.
inline constexpr auto kSchedule = [] {
  constexpr std::array<std::size_t, 16> kPermutation = {2, 6,  3,  10, 7, 0,  4,  13,
                                                        1, 11, 12, 5,  9, 14, 15, 8};
  std::array<std::array<std::size_t, 16>, kRounds> schedule{};
  for (std::size_t i = 0; i < 16; ++i) schedule[0][i] = i;
  for (int r = 1; r < kRounds; ++r) {
    for (std::size_t i = 0; i < 16; ++i) schedule[r][i] = schedule[r - 1][kPermutation[i]];
  }
  return schedule;
}();

// kMixes are the state words that each of a round's eight mixes takes, the columns and then the
// diagonals; mix k also takes the message words of places 2k and 2k + 1.
inline constexpr int kMixes[8][4] = {{0, 4, 8, 12},  {1, 5, 9, 13},  {2, 6, 10, 14}, {3, 7, 11, 15},
                                     {0, 5, 10, 15}, {1, 6, 11, 12}, {2, 7, 8, 13},  {3, 4, 9, 14}};

// G mixes the state's words a, b, c and d with the message words x and y: of one input, V a
// word, or of one input in each lane of a vector, V a vector of words, with two steps of Isa:
// Add(a, b), a += b, and XorRotr<N>(a, b), a = (a ^ b) rotated right by N bits. G passes no word
// by value, so that a vector never crosses a call in a function built for any x86-64 (a change of
// the calling convention compilers refuse): it is always taken into the function that calls it,
// which in a vector kernel is built for the vector's instructions.
template <class Isa, class V>
[[gnu::always_inline]] inline void G(V* v, int a, int b, int c, int d, const V& x, const V& y) {
  Isa::Add(v[a], v[b]);
  Isa::Add(v[a], x);
  Isa::template XorRotr<16>(v[d], v[a]);
  Isa::Add(v[c], v[d]);
  Isa::template XorRotr<12>(v[b], v[c]);
  Isa::Add(v[a], v[b]);
  Isa::Add(v[a], y);
  Isa::template XorRotr<8>(v[d], v[a]);
  Isa::Add(v[c], v[d]);
  Isa::template XorRotr<7>(v[b], v[c]);
}

// Rounds is the compression's seven rounds over the state v with the message words m, mixed by
// G with the steps of Isa; like G, it holds no instruction of its own.
template <class Isa, class V>
[[gnu::always_inline]] inline void Rounds(V* v, const V* m) {
#pragma GCC unroll 7
  for (const auto& s : kSchedule) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const int* w = kMixes[k];
      G<Isa>(v, w[0], w[1], w[2], w[3], m[s[2 * k]], m[s[2 * k + 1]]);
    }
  }
}

// Blake3Kernel compresses lanes inputs at once, the input of lane j starting at data + j * stride
// and holding blocks blocks of 64 bytes, each input from the IV on: block 0 with the flags and
// start, the last with the flags and end, the others with the flags alone. Lane j's counter is
// counter + j when increment is set, else counter. out gets each lane's chaining value, eight
// words a lane.
struct Blake3Kernel {
  const char* name;
  std::size_t lanes;
  void (*many)(const unsigned char* data, std::size_t stride, std::size_t blocks,
               std::uint64_t counter, bool increment, std::uint32_t flags, std::uint32_t start,
               std::uint32_t end, std::uint32_t* out);
};

// Blake3Vectors is the widest kernel this CPU runs, or the one ZELVAR_KERNEL names; null when
// the portable code is to hash one input at a time.
const Blake3Kernel* Blake3Vectors();

}  // namespace zelvar::verify::blake3
