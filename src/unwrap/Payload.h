#pragma once

// The Base64 inside a wrapping: what it holds, and its rewriting into the one form the decoder
// reads exactly. Shared by the recognisers of every wrapping.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar::unwrap {

// Payload is what a well-formed Base64 payload holds.
struct Payload {
  std::uint64_t symbols = 0;  // characters of either alphabet, padding left out
  bool urlSafe = false;       // "-" or "_" stand for "+" and "/"
  bool unpadded = false;      // the "=" padding its length calls for is missing
  bool spaced = false;        // white space other than CR and LF stands in it
  // AsIs: the decoder reads it exactly as it stands (it drops CR and LF itself).
  bool AsIs() const { return !urlSafe && !unpadded && !spaced; }
  std::uint64_t Bytes() const { return symbols * 3 / 4; }
};

// IsWhite: the white space a payload may hold anywhere (space, TAB, LF, VT, FF, CR).
constexpr bool IsWhite(unsigned char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}

// Examine reads text as a Base64 payload: characters of one alphabet (standard, or URL-safe with
// "-" and "_"), white space anywhere, and at the end the padding its length calls for or none.
// Gives nothing for anything else, a cut group of one character included.
std::optional<Payload> Examine(std::string_view text);

// Canonical is a payload Examine accepted, in the standard alphabet with its padding and no
// white space.
std::string Canonical(std::string_view text);

// HexValue is the value of a hexadecimal digit, -1 for any other character.
int HexValue(char c);

// Unpercent reads the %XX escapes of a URL's text into out; false for a broken escape.
bool Unpercent(std::string_view text, std::string& out);

// Trim is text without white space at either end.
std::string_view Trim(std::string_view text);

// StartsWithNoCase tells whether text begins with prefix, a lower-case ASCII word, in any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace zelvar::unwrap
