#pragma once

// The character classes of the text form, and the one-group step every decoder falls back on
// where its blocks do not fit: a line break inside a group, or the last few groups of a text.

#include <cstdint>

#include "base64/Base64.h"

namespace zelvar::base64 {

// IsLineBreak: the two bytes the decoder ignores.
constexpr bool IsLineBreak(unsigned char c) {
  return c == '\r' || c == '\n';
}

// IsSpace: the white space between the words of a file read for decoding.
constexpr bool IsSpace(unsigned char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

// GatherGroup decodes the next four characters that are not CR or LF, starting at in, into
// three bytes at out and returns where the next character would be read; the four characters
// must be there.
inline const char* GatherGroup(const char* in, std::uint8_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++p) {
    if (IsLineBreak(*p)) continue;
    v = v << 6 | (kDecodeTable[*p] & 63);
    ++i;
  }
  out[0] = static_cast<std::uint8_t>(v >> 16);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v);
  return reinterpret_cast<const char*>(p);
}

}  // namespace zelvar::base64
