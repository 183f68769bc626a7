#pragma once

// The characters of an unwrapped text that the decoder's lenient rule reads as something else,
// counted in one fast pass, and what a note tells of them.

#include <cstdint>
#include <string>
#include <string_view>

#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

// Outside counts, in a text given to the decoder as it stands, the characters outside the Base64
// alphabet: an ASCII one is read as "/" (value 63), each byte of one past ASCII as "A" (value 0).
// CR and LF, which the decoder drops, are not counted, nor "=" where it pads the last group.
struct Outside {
  std::uint64_t ascii = 0;    // ASCII characters outside the alphabet
  std::uint64_t beyond = 0;   // characters past ASCII, each a UTF-8 sequence or a stray byte
  std::uint64_t first = 0;    // the byte offset of the first of them, when there is one
  std::uint64_t symbols = 0;  // characters other than CR and LF: the decoder's length
  std::uint64_t Count() const { return ascii + beyond; }
};

// CountOutside is Outside of text. A text of clean Base64 costs one pass of vector compares.
Outside CountOutside(std::string_view text);

// OutsideFindings is what a note tells of the characters counted: how many, and the first one as it
// is quoted with its place, the 1-based index of the character in the text, line breaks counted
// (every character before the first is ASCII, so it is also the byte offset plus one).
Findings OutsideFindings(std::string_view text, const Outside& outside);

}  // namespace zelvar::unwrap
