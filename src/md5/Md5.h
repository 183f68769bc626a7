#pragma once

// The MD5 digest (RFC 1321) and its 32-digit text form. A Digest is a plain value: two can run
// at once on two threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvar::md5 {

using Value = std::array<std::uint8_t, 16>;

class Digest {
 public:
  Digest();
  // Update feeds n bytes; pieces of any sizes give the digest of their concatenation.
  void Update(const void* data, std::size_t n);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Final appends the padding and the bit length and gives the digest; the object is then
  // spent (Reset starts it again).
  Value Final();
  void Reset();

 private:
  std::uint32_t state_[4];
  std::uint64_t count_;  // bytes fed
  std::uint8_t buffer_[64];
};

// Hex is bytes as lower-case hexadecimal digits, two for each byte: the one text form of a
// digest in the program, whatever made it.
std::string Hex(std::string_view bytes);

// Hex(value) is value as 32 lower-case hexadecimal digits.
inline std::string Hex(const Value& value) {
  return Hex(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

// OfText is the digest text of every byte of bytes, zero bytes included.
std::string OfText(std::string_view bytes);

}  // namespace zelvar::md5
