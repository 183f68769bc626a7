#include "verify/Blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zelvar::verify {

namespace {

constexpr std::array<std::uint64_t, 8> kIv = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};

// kSigma is the message words' order in each of the ten rounds; rounds 10 and 11 take those of 0
// and 1 again.
constexpr std::uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

constexpr std::size_t kBlock = 128;

// G mixes the work words a, b, c and d with two message words.
inline void G(std::uint64_t* v, int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = std::rotr(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = std::rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 63);
}

}  // namespace

Blake2b::Blake2b(std::size_t size) : h_(kIv), size_(std::clamp<std::size_t>(size, 1, 64)) {
  // The parameter block of an unkeyed hash: its length, no key, fan-out and depth 1.
  h_[0] ^= 0x01010000 ^ size_;
}

void Blake2b::Update(const unsigned char* data, std::size_t n) {
  while (n > 0) {
    // A full block is compressed once a byte after it comes: the last is compressed as the last.
    if (blockSize_ == kBlock) {
      counted_ += kBlock;
      Compress(false);
      blockSize_ = 0;
    }
    const std::size_t part = std::min(kBlock - blockSize_, n);
    std::memcpy(block_.data() + blockSize_, data, part);
    blockSize_ += part;
    data += part;
    n -= part;
  }
}

void Blake2b::Compress(bool last) {
  std::uint64_t m[16];
  for (std::size_t i = 0; i < 16; ++i) {
    m[i] = 0;
    for (std::size_t k = 0; k < 8; ++k) m[i] |= std::uint64_t{block_[8 * i + k]} << (8 * k);
  }
  std::uint64_t v[16];
  for (std::size_t i = 0; i < 8; ++i) {
    v[i] = h_[i];
    v[i + 8] = kIv[i];
  }
  // The byte count is 128 bits; a file's fits in the low word.
  v[12] ^= counted_;
  if (last) v[14] = ~v[14];
  for (int r = 0; r < 12; ++r) {
    const std::uint8_t* s = kSigma[r % 10];
    G(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    G(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    G(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    G(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    G(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    G(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    G(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    G(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  for (std::size_t i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
}

std::string Blake2b::Final() {
  counted_ += blockSize_;
  std::fill(block_.begin() + static_cast<std::ptrdiff_t>(blockSize_), block_.end(), 0);
  Compress(true);
  std::string hash(size_, '\0');
  for (std::size_t i = 0; i < size_; ++i) hash[i] = static_cast<char>(h_[i / 8] >> (8 * (i % 8)));
  return hash;
}

}  // namespace zelvar::verify
