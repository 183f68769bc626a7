#include <cstring>

#include "Base64.h"
#include "Base64Kernel.h"
#include "Base64Table.h"

namespace base64 {

namespace {

// kPairs maps 12 bits to the two alphabet characters that stand for them, so a group of three
// bytes takes two look-ups.
constexpr auto kPairs = [] {
  std::array<std::uint16_t, 4096> pairs{};
  for (int v = 0; v < 4096; ++v) {
    pairs[v] = static_cast<std::uint16_t>(static_cast<unsigned char>(Base64Alphabet[v >> 6]) |
                                          static_cast<unsigned char>(Base64Alphabet[v & 63]) << 8);
  }
  return pairs;
}();

// kValues maps a byte to its six bits, with bit 8 set for CR and LF, which the decoder skips.
constexpr auto kValues = [] {
  std::array<std::uint16_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[c] = Base64DecodeTable[c] & 63;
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

const char* DecodeGroupsScalar(const char* in, const char* end, std::size_t groups,
                               std::uint8_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const auto* stop = reinterpret_cast<const unsigned char*>(end);
  for (; groups != 0; --groups, out += 3) {
    if (stop - p >= 4) {
      std::uint32_t a = kValues[p[0]], b = kValues[p[1]], c = kValues[p[2]], d = kValues[p[3]];
      if (((a | b | c | d) & 0x100) == 0) {
        Put3(out, a << 18 | b << 12 | c << 6 | d);
        p += 4;
        continue;
      }
    }
    // A line break inside the group: gather its four characters one by one.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++p) {
      std::uint32_t s = kValues[*p];
      if (s & 0x100) continue;
      v = v << 6 | s;
      ++i;
    }
    Put3(out, v);
  }
  return reinterpret_cast<const char*>(p);
}

std::size_t CountLineBreaksScalar(const char* in, std::size_t n) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < n; ++i) breaks += IsLineBreak(static_cast<unsigned char>(in[i]));
  return breaks;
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
  static const Kernel kernel{"scalar", EncodeLinesScalar, DecodeGroupsScalar,
                             CountLineBreaksScalar, StripSpaceScalar};
  return kernel;
}

}  // namespace base64
