#include "unwrap/Outside.h"

#include <cstring>

#include "base64/Base64.h"
#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

namespace {

bool IsBreak(unsigned char c) {
  return c == '\r' || c == '\n';
}

// IsLetter: one of the alphabet's 64 characters. (The decoder's table maps bytes past ASCII to 0.)
bool IsLetter(unsigned char c) {
  return c < 0x80 && base64::kDecodeTable[c] < 64;
}

// Block is 16 bytes compared at once: the compiler makes each compare one SSE2 instruction or two.
using Block = unsigned char __attribute__((vector_size(16)));
using Mask = signed char __attribute__((vector_size(16)));

// kStride is the bytes CleanStride looks at in one go, four blocks.
constexpr std::size_t kStride = 4 * sizeof(Block);

// Classify marks the bytes of block c that are outside the alphabet and not CR or LF in outside,
// and those that are CR or LF in breaks.
void Classify(Block c, Mask& outside, Mask& breaks) {
  // c | 0x20 is a lower-case letter exactly when c is a letter of either case; from "+" to "9"
  // stand "+", ",", "-", ".", "/" and the digits, of which ",", "-" and "." are not in it.
  const Mask letters = (Block)((c | 0x20) - 'a') < 26;
  const Mask marks = ((Block)(c - '+') < 15) & ~((Block)(c - ',') < 3);
  breaks = (c == '\r') | (c == '\n');
  outside = ~(letters | marks | breaks);
}

// CleanStride tells whether the kStride bytes at p are all alphabet characters, CR or LF, and
// then adds to the lanes of breaks the CR and LF it saw, at most 4 in each.
bool CleanStride(const char* p, Block& breaks) {
  Block c[4];
  std::memcpy(c, p, sizeof c);
  Mask outside[4], lineBreaks[4];
  for (int i = 0; i < 4; ++i) Classify(c[i], outside[i], lineBreaks[i]);
  const Mask any = outside[0] | outside[1] | outside[2] | outside[3];
  std::uint64_t lanes[2];
  std::memcpy(lanes, &any, sizeof lanes);
  if ((lanes[0] | lanes[1]) != 0) return false;
  breaks -= (Block)(lineBreaks[0] + lineBreaks[1] + lineBreaks[2] + lineBreaks[3]);
  return true;
}

std::uint64_t Sum(const Block& lanes) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < sizeof lanes; ++i) sum += lanes[i];
  return sum;
}

// Counts one byte of text, at offset at, into outside, and its line breaks into breaks.
void CountByte(std::string_view text, std::size_t at, Outside& outside, std::uint64_t& breaks) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (IsLetter(c)) return;
  if (IsBreak(c)) {
    ++breaks;
    return;
  }
  if (c < 0x80) {
    ++outside.ascii;
  } else {
    // A byte from 0x80 to 0xBF after another byte past ASCII continues its character.
    const bool continues = c < 0xC0 && at != 0 && static_cast<unsigned char>(text[at - 1]) >= 0x80;
    if (continues) return;
    ++outside.beyond;
  }
  if (outside.Count() == 1) outside.first = at;
}

// Shown is the character at offset at as the note quotes it: itself, or an escape for a control
// character and for a byte that begins no UTF-8 sequence.
std::string Shown(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = c < 0x80                 ? 1
                       : c >= 0xC2 && c <= 0xDF ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::size_t next = at + i;
    if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) length = 0;
  }
  if (c == '\t') return "'\\t'";
  if (length == 0 || c < 0x20 || c == 0x7F) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return std::string("'\\x") + kDigits[c >> 4] + kDigits[c & 15] + "'";
  }
  std::string shown(1, '\'');
  shown.append(text.substr(at, length)).push_back('\'');
  return shown;
}

}  // namespace

Outside CountOutside(std::string_view text) {
  Outside outside;
  std::uint64_t breaks = 0;
  Block lanes{};
  std::size_t at = 0;
  std::size_t blocks = 0;
  for (; text.size() - at >= kStride; at += kStride) {
    if (!CleanStride(text.data() + at, lanes)) {
      for (std::size_t i = at; i < at + kStride; ++i) CountByte(text, i, outside, breaks);
    } else if (++blocks == 63) {
      // A lane counts to 255 at most, 4 a stride.
      breaks += Sum(lanes);
      lanes = Block{};
      blocks = 0;
    }
  }
  breaks += Sum(lanes);
  for (; at < text.size(); ++at) CountByte(text, at, outside, breaks);
  outside.symbols = text.size() - breaks;
  if (outside.ascii == 0 || outside.symbols % 4 != 0) return outside;

  // "=" as the third or fourth character of the last group is padding, not a character read as
  // "/": those were counted above and are taken back.
  std::size_t group[4];
  std::size_t found = 0;
  for (std::size_t i = text.size(); i-- > 0 && found < 4;) {
    if (!IsBreak(static_cast<unsigned char>(text[i]))) group[found++] = i;
  }
  bool firstPads = false;
  for (std::size_t k = 0; k < 2 && k < found; ++k) {
    if (text[group[k]] != '=') continue;
    --outside.ascii;
    firstPads |= group[k] == outside.first;
  }
  if (firstPads && outside.Count() != 0) {
    // The first counted was a pad, so every other one stands after it, among the pads and breaks
    // at the end: the first of those that is no pad.
    for (std::size_t i = outside.first + 1; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const bool pad = c == '=' && (i == group[0] || (found > 1 && i == group[1]));
      if (!IsLetter(c) && !IsBreak(c) && !pad) {
        outside.first = i;
        break;
      }
    }
  }
  return outside;
}

std::string OutsideNote(std::string_view text, const Outside& outside) {
  const std::uint64_t count = outside.Count();
  if (count == 0) return "";
  const std::string where = Shown(text, outside.first) + " at " + GroupedCount(outside.first + 1);
  std::string note = count == 1
                         ? "1 character outside the Base64 alphabet (" + where + ") was read as "
                         : GroupedCount(count) +
                               " characters outside the Base64 alphabet (first: " + where +
                               ") were read as ";
  if (outside.beyond == 0) return note + "'/'";
  if (outside.ascii == 0)
    return note + "'A' for each of " + (count == 1 ? "its" : "their") + " bytes";
  return note + "'/', or 'A' for each byte of the " + GroupedCount(outside.beyond) + " past ASCII";
}

}  // namespace zelvar::unwrap
