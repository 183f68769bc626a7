// A pasted text made UTF-8: what a Windows program or a file saved as "Unicode" puts on the
// clipboard is UTF-16, whose every other byte of ASCII is zero.

#include <cstdint>
#include <string>

#include "verify/Scan.h"

namespace zelvar::verify {

namespace {

// Utf8 appends code point c to out in UTF-8.
void Utf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// FromUtf16 is the UTF-8 of UTF-16 units in bytes, little- or big-endian; an unpaired surrogate
// becomes U+FFFD and an odd last byte is dropped.
std::string FromUtf16(std::string_view bytes, bool little) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]),
               b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint32_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    std::uint32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size()) {
      const std::uint32_t low = unit(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    Utf8(c, out);
  }
  return out;
}

}  // namespace

std::string PlainText(std::string_view text) {
  if (text.starts_with("\xFF\xFE")) return FromUtf16(text.substr(2), true);
  if (text.starts_with("\xFE\xFF")) return FromUtf16(text.substr(2), false);
  // Without a mark, UTF-16 shows in its zero bytes: ASCII puts one in every unit, on the odd
  // bytes when little-endian, and no UTF-8 text holds a zero byte.
  if (text.size() < 4 || text.find('\0') == std::string_view::npos) return std::string(text);
  std::size_t odd = 0, even = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\0') ++(at % 2 == 0 ? even : odd);
  }
  const std::size_t units = text.size() / 2;
  if (odd * 4 >= units * 3 && even * 8 < units) return FromUtf16(text, true);
  if (even * 4 >= units * 3 && odd * 8 < units) return FromUtf16(text, false);
  return std::string(text);
}

}  // namespace zelvar::verify
