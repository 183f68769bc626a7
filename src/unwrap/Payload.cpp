/*
 * Checks whether a text is Base64 and rewrites it in the standard padded form, with small helpers
 * for hex digits, URL escapes, trimming and prefixes. Examine judges and counts in one pass
 * without copying. Canonical builds the new string but checks nothing, so its input must have
 * passed Examine first. No state is kept between calls.
 */
#include "unwrap/Payload.h"

#include <cctype>

namespace zelvar::unwrap {

namespace {

// IsStandardLetter: the 62 characters both alphabets share.
constexpr bool IsStandardLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<Payload> Examine(std::string_view text) {
  // Empty or all-white text is accepted with symbols at 0, so callers that need content must test
  // the count.
  Payload payload;
  bool standard = false;  // "+" or "/" seen
  std::uint64_t pads = 0;
  for (unsigned char c : text) {
    if (IsWhite(c)) {
      payload.spaced |= c != '\r' && c != '\n';
      continue;
    }
    if (c == '=') {
      ++pads;
      continue;
    }
    // Nothing but white space and padding follows the padding.
    if (pads != 0) return std::nullopt;
    if (c == '+' || c == '/') {
      standard = true;
    } else if (c == '-' || c == '_') {
      payload.urlSafe = true;
    } else if (!IsStandardLetter(c)) {
      return std::nullopt;
    }
    ++payload.symbols;
  }
  if (standard && payload.urlSafe) return std::nullopt;
  const std::uint64_t cut = payload.symbols % 4;
  // One character left over carries 6 bits, too few for a byte.
  if (cut == 1) return std::nullopt;
  // A group of two characters takes two pads, one of three takes one.
  if (pads != 0 && (cut == 0 || pads != 4 - cut)) return std::nullopt;
  // "QUI" leaves cut at 3 with no pads, so it is unpadded; "QUI=" is not.
  payload.unpadded = cut != 0 && pads == 0;
  return payload;
}

std::string Canonical(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 3);
  for (char c : text) {
    if (IsWhite(static_cast<unsigned char>(c)) || c == '=') continue;
    out.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
  }
  // The outer % 4 keeps a full last group from gaining four pads: 22 characters take 2, 24 take
  // none.
  out.append((4 - out.size() % 4) % 4, '=');
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unpercent reads the %XX escapes of a URL's text into out; false for a broken escape.
bool Unpercent(std::string_view text, std::string& out) {
  // Text is appended to out, and a false return leaves there what was read before the broken
  // escape.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
      return false;
    // "%3D" gives 3 * 16 + 13 = 61, which is "=".
    out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
    i += 2;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsWhite(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only text is lowered, so a capital in prefix never matches.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace zelvar::unwrap
