#include "unwrap/Outside.h"

#include <cstring>

#include "base64/Base64.h"
#include "kernel/Choice.h"
#include "kernel/Cpu.h"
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

// Blocks of 16 bytes (SSE2, which every x86-64 has) or 32 (AVX2) are compared at once: the
// compiler makes each compare one vector instruction or two.
template <std::size_t N>
struct Lanes;
template <>
struct Lanes<16> {
  using Block = unsigned char __attribute__((vector_size(16)));
  using Mask = signed char __attribute__((vector_size(16)));
};
template <>
struct Lanes<32> {
  using Block = unsigned char __attribute__((vector_size(32)));
  using Mask = signed char __attribute__((vector_size(32)));
};

// Classify marks the bytes of block c that are outside the alphabet and not CR or LF in outside,
// and those that are CR or LF in breaks.
template <typename Block, typename Mask>
[[gnu::always_inline]] inline void Classify(const Block& c, Mask& outside, Mask& breaks) {
  // c | 0x20 is a lower-case letter exactly when c is a letter of either case; from "+" to "9"
  // stand "+", ",", "-", ".", "/" and the digits, of which ",", "-" and "." are not in it.
  const Mask letters = (Block)((c | 0x20) - 'a') < 26;
  const Mask marks = ((Block)(c - '+') < 15) & ~((Block)(c - ',') < 3);
  breaks = (c == '\r') | (c == '\n');
  outside = ~(letters | marks | breaks);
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

// CountStrides goes over text in strides of four blocks of N bytes from its start, as long as
// whole strides remain, and gives where it stopped. A stride of alphabet characters, CR and LF
// costs a few vector instructions a block; the others are counted byte by byte.
template <std::size_t N>
[[gnu::always_inline]] inline std::size_t CountStrides(std::string_view text, Outside& outside,
                                                       std::uint64_t& breaks) {
  using Block = typename Lanes<N>::Block;
  using Mask = typename Lanes<N>::Mask;
  constexpr std::size_t kStride = 4 * N;
  Block lanes{};  // CR and LF seen, by lane
  std::size_t strides = 0;
  std::size_t at = 0;
  for (; text.size() - at >= kStride; at += kStride) {
    Mask out[4], lineBreaks[4];
    for (std::size_t i = 0; i < 4; ++i) {
      Block c;
      std::memcpy(&c, text.data() + at + i * N, N);
      Classify(c, out[i], lineBreaks[i]);
    }
    const Mask any = out[0] | out[1] | out[2] | out[3];
    std::uint64_t words[N / 8];
    std::memcpy(words, &any, sizeof words);
    std::uint64_t seen = 0;
    for (std::uint64_t word : words) seen |= word;
    if (seen != 0) {
      for (std::size_t i = at; i < at + kStride; ++i) CountByte(text, i, outside, breaks);
      continue;
    }
    lanes -= (Block)(lineBreaks[0] + lineBreaks[1] + lineBreaks[2] + lineBreaks[3]);
    // A lane counts to 255 at most, 4 a stride.
    if (++strides == 63) {
      for (std::size_t i = 0; i < N; ++i) breaks += lanes[i];
      lanes = Block{};
      strides = 0;
    }
  }
  for (std::size_t i = 0; i < N; ++i) breaks += lanes[i];
  return at;
}

std::size_t CountStridesSse2(std::string_view text, Outside& outside, std::uint64_t& breaks) {
  return CountStrides<16>(text, outside, breaks);
}

[[gnu::target(ZELVAR_TARGET_AVX2_UNWRAP)]] std::size_t CountStridesAvx2(std::string_view text,
                                                                        Outside& outside,
                                                                        std::uint64_t& breaks) {
  return CountStrides<32>(text, outside, breaks);
}

}  // namespace

Outside CountOutside(std::string_view text) {
  Outside outside;
  std::uint64_t breaks = 0;
  // The pass is as fast as memory with the widest vectors, so there is no race: AVX2 where the CPU
  // has it, unless ZELVAR_KERNEL asks for a kernel below it.
  static const bool avx2 = [] {
    const int kAvx2 = kernel::Rank("avx2");
    const int forced = kernel::ForcedRank();
    return kernel::HasAvx2Unwrap() && (forced < 0 || forced >= kAvx2);
  }();
  std::size_t at =
      avx2 ? CountStridesAvx2(text, outside, breaks) : CountStridesSse2(text, outside, breaks);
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

Findings OutsideFindings(std::string_view text, const Outside& outside) {
  Findings findings;
  findings.ascii = outside.ascii;
  findings.beyond = outside.beyond;
  if (outside.Count() == 0) return findings;
  findings.first = Shown(text, outside.first);
  findings.place = outside.first + 1;
  return findings;
}

}  // namespace zelvar::unwrap
