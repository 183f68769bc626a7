#include <array>
#include <cstring>

#include "base64/Base64.h"
#include "base64/Characters.h"
#include "base64/Kernel.h"

namespace zelvar::base64 {

namespace {

// kPairs maps 12 bits to the two alphabet characters that stand for them, so a group of three
// bytes takes two look-ups.
constexpr auto kPairs = [] {
  std::array<std::uint16_t, 4096> pairs{};
  for (int v = 0; v < 4096; ++v) {
    pairs[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(kAlphabet[v >> 6]) |
                                          static_cast<unsigned char>(kAlphabet[v & 63]) << 8);
  }
  return pairs;
}();

// kValues maps a byte to its six bits, with bit 8 set for CR and LF, which the decoder skips.
constexpr auto kValues = [] {
  std::array<std::uint16_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[c] = kDecodeTable[c] & 63;
  values['\r'] = values['\n'] = 0x100;
  return values;
}();

void EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* out) {
  for (; lines != 0; --lines) {
    for (int g = 0; g < 19; ++g, in += 3, out += 4) {
      std::uint32_t v = (in[0] << 16) | (in[1] << 8) | in[2];
      std::uint16_t hi = kPairs[v >> 12], lo = kPairs[v & 4095];
      std::memcpy(out, &hi, 2);
      std::memcpy(out + 2, &lo, 2);
    }
    *out++ = '\r';
    *out++ = '\n';
  }
}

inline void Put3(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 16);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v);
}

const char* DecodeGroupsScalar(const char* p, const char* end, std::size_t groups,
                               std::uint8_t* out) {
  for (; groups != 0; --groups, out += 3) {
    if (end - p >= 4) {
      const auto* c = reinterpret_cast<const unsigned char*>(p);
      std::uint32_t a = kValues[c[0]], b = kValues[c[1]], d = kValues[c[2]], e = kValues[c[3]];
      if (((a | b | d | e) & 0x100) == 0) {
        Put3(out, a << 18 | b << 12 | d << 6 | e);
        p += 4;
        continue;
      }
    }
    // A line break inside the group, or too few characters left for a four-byte look.
    p = GatherGroup(p, out);
  }
  return p;
}

std::size_t CountLineBreaksScalar(const char* in, std::size_t n) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < n; ++i) breaks += IsLineBreak(static_cast<unsigned char>(in[i]));
  return breaks;
}

std::size_t CountSpaceScalar(const char* in, std::size_t n, std::size_t* breaks) {
  std::size_t spaces = 0;
  *breaks = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    spaces += IsSpace(c);
    *breaks += IsLineBreak(c);
  }
  return spaces;
}

std::size_t StripSpaceScalar(char* data, std::size_t n) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = data[i];
    data[kept] = c;
    kept += !IsSpace(static_cast<unsigned char>(c));
  }
  return kept;
}

}  // namespace

const Kernel& ScalarKernel() {
  static const Kernel kernel{"scalar",           EncodeLinesScalar,
                             DecodeGroupsScalar, CountLineBreaksScalar,
                             CountSpaceScalar,   StripSpaceScalar};
  return kernel;
}

}  // namespace zelvar::base64
