#pragma once

// A decoder written straight from the decoder's rules, one character at a time, with nothing
// shared with the product: the fuzz targets hold the real decoder against it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// ReferenceValue is the six bits a character stands for: its alphabet position, 63 for any
// other byte below 128 ("=" included), 0 for bytes from 128.
inline std::uint32_t ReferenceValue(unsigned char c) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (c >= 128) return 0;
  const std::size_t at = kAlphabet.find(static_cast<char>(c));
  return at == std::string_view::npos ? 63 : static_cast<std::uint32_t>(at);
}

// ReferenceDecode is the decoded bytes of text, or nothing when the text is refused (its length
// without CR and LF is not a multiple of 4).
inline std::optional<std::string> ReferenceDecode(std::string_view text) {
  std::string chars;
  for (char c : text) {
    if (c != '\r' && c != '\n') chars += c;
  }
  if (chars.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < chars.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 6 | ReferenceValue(chars[i + k]);
    const bool last = i + 4 == chars.size();
    out += static_cast<char>(v >> 16);
    if (!last || chars[i + 2] != '=') out += static_cast<char>(v >> 8);
    if (!last || chars[i + 3] != '=') out += static_cast<char>(v);
  }
  return out;
}

}  // namespace fuzz
