/*
 * Turns bytes fed in pieces of any size into an MD5 value and its hexadecimal text. Update keeps
 * only an incomplete block in buffer_, where count_ % 64 tells how many bytes wait, and folds full
 * blocks into state_ through the active kernel. Final pads what waits there, so Reset must come
 * before the object is fed again.
 */
#include <cstring>

#include "md5/Kernel.h"
#include "md5/Md5.h"

namespace zelvar::md5 {

namespace {

void StoreLittleEndian(std::uint8_t* out, std::uint32_t word) {
  out[0] = static_cast<std::uint8_t>(word);
  out[1] = static_cast<std::uint8_t>(word >> 8);
  out[2] = static_cast<std::uint8_t>(word >> 16);
  out[3] = static_cast<std::uint8_t>(word >> 24);
}

}  // namespace

Digest::Digest() {
  Reset();
}

void Digest::Reset() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  count_ = 0;
}

void Digest::Update(const void* data, std::size_t n) {
  if (n == 0) return;
  const auto* in = static_cast<const unsigned char*>(data);
  const std::size_t index = count_ % 64;
  count_ += n;
  // The kernel is asked for with the running total, this piece included, so a long digest fed in
  // small pieces still counts as long.
  const BlocksFn blocks = Kernels::Active(count_).blocks;
  if (index != 0) {
    const std::size_t take = 64 - index;
    if (n < take) {
      std::memcpy(buffer_ + index, in, n);
      return;
    }
    std::memcpy(buffer_ + index, in, take);
    blocks(state_, buffer_, 1);
    in += take;
    n -= take;
  }
  // Whole blocks are compressed straight from the caller's bytes.
  const std::size_t whole = n / 64;
  if (whole != 0) blocks(state_, in, whole);
  // At most 63 bytes stay behind, which leaves Final room for its 0x80: 130 bytes fed at once to a
  // fresh digest compress two blocks and keep 2.
  std::memcpy(buffer_, in + whole * 64, n % 64);
}

Value Digest::Final() {
  const std::uint64_t bits = count_ * 8;
  const std::size_t index = count_ % 64;
  // The pad is 0x80 and zeros up to 8 bytes short of a block end, then the bit length.
  buffer_[index] = 0x80;
  const BlocksFn blocks = Kernels::Active(count_).blocks;
  // From 56 waiting bytes on, fewer than 8 are left after the 0x80, so the length goes into a
  // second block; 55 still fit in one, with no zeros between.
  if (index >= 56) {
    std::memset(buffer_ + index + 1, 0, 63 - index);
    blocks(state_, buffer_, 1);
    std::memset(buffer_, 0, 56);
  } else {
    std::memset(buffer_ + index + 1, 0, 55 - index);
  }
  StoreLittleEndian(buffer_ + 56, static_cast<std::uint32_t>(bits));
  StoreLittleEndian(buffer_ + 60, static_cast<std::uint32_t>(bits >> 32));
  blocks(state_, buffer_, 1);
  Value value;
  for (int i = 0; i < 4; ++i) StoreLittleEndian(value.data() + 4 * i, state_[i]);
  return value;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(2 * bytes.size(), '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[2 * i] = kHex[byte >> 4];
    text[2 * i + 1] = kHex[byte & 15];
  }
  return text;
}

std::string OfText(std::string_view bytes) {
  Digest digest;
  digest.Update(bytes);
  return Hex(digest.Final());
}

}  // namespace zelvar::md5
