#pragma once

// The one-group step the SIMD kernels take where their blocks do not fit: a line break inside a
// group, a long run of breaks, or the last few groups of a text.

#include <cstdint>

#include "Base64.h"
#include "Base64Table.h"

namespace base64 {

// GatherGroup decodes the next four characters that are not CR or LF, starting at in, into
// three bytes at out and returns where the next character would be read; the four characters
// must be there.
inline const char* GatherGroup(const char* in, std::uint8_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++p) {
    if (IsLineBreak(*p)) continue;
    v = v << 6 | (Base64DecodeTable[*p] & 63);
    ++i;
  }
  out[0] = static_cast<std::uint8_t>(v >> 16);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v);
  return reinterpret_cast<const char*>(p);
}

}  // namespace base64
