#pragma once

namespace base64 {

// IsLineBreak: the two bytes the decoder ignores.
constexpr bool IsLineBreak(unsigned char c) {
  return c == '\r' || c == '\n';
}

// IsSpace: the white space between the words of a file read for decoding.
constexpr bool IsSpace(unsigned char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

}  // namespace base64
